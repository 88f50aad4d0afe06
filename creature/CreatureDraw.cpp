#include "creature/CreatureDraw.h"

#include "creature/Creature.h"
#include "creature/Goals.h"
#include "engine/graphics/Colour.h"
#include "engine/graphics/Draw2D.h"
#include "engine/graphics/MatrixOps.h"
#include "engine/graphics/Sprite.h"
#include "engine/services/FloatMath.h"

#include <cmath>
#include <cstdint>

CSprite* cellSprite = nullptr;
CSprite* deadCellSprite = nullptr;
CSprite* memberSprite = nullptr;
CSprite* deadMemberSprite = nullptr;
CSprite* legSprite = nullptr;
CSprite* deadLegSprite = nullptr;
CSprite* finSprite = nullptr;
CSprite* deadFinSprite = nullptr;
CSprite* springSprite = nullptr;
CSprite* deadSpringSprite = nullptr;

float heldPhase = 0.0f;

namespace {

struct CreatureSpriteSlot {
    CSprite** sprite;
    const char* imageName;
};

// In creation order.
const CreatureSpriteSlot CREATURE_SPRITES[] = {
    {&cellSprite, "Cell"},
    {&deadCellSprite, "Cell1"},
    {&memberSprite, "Member1"},
    {&deadMemberSprite, "MemberDead"},
    {&legSprite, "Leg"},
    {&deadLegSprite, "LegDead"},
    {&finSprite, "Fin"},
    {&deadFinSprite, "FinDead"},
    {&springSprite, "Spring"},
    {&deadSpringSprite, "SpringDead"},
};

void SetCornerColours(CSprite* sprite, D3DCOLOR argb)
{
    for (D3DCOLOR& corner : sprite->colour)
        corner = argb;
}

} // namespace

D3DCOLOR ColourToArgb(const float colour[4])
{
    return (ChannelByte(colour[3]) << 24) | (ChannelByte(colour[0]) << 16) | (ChannelByte(colour[1]) << 8) |
           ChannelByte(colour[2]);
}

void LoadCreatureSprites()
{
    StepClock = 0.0f;
    for (const CreatureSpriteSlot& slot : CREATURE_SPRITES) {
        CSprite* sprite = new CSprite(slot.imageName);
        sprite->blendMode = BLEND_ADDITIVE;
        sprite->scaleX *= CREATURE_SPRITE_SCALE;
        sprite->scaleY *= CREATURE_SPRITE_SCALE;
        *slot.sprite = sprite;
    }
    if (GoalList.capacity() < GOAL_LIST_RESERVE)
        GoalList.reserve(GOAL_LIST_RESERVE);
}

void ReleaseCreatureSprites()
{
    GoalList.clear();
    for (auto slot = std::rbegin(CREATURE_SPRITES); slot != std::rend(CREATURE_SPRITES); ++slot) {
        delete *slot->sprite;
        *slot->sprite = nullptr;
    }
}

void CCreature::Draw(const D3DXMATRIX* matrix)
{
    const D3DXMATRIX m = matrix != nullptr ? *matrix : transform;

    float p = 0.0f;
    if (held) {
        heldPhase = heldPhase + HELD_PHASE_STEP;
        p = FloatSin(heldPhase) * HELD_SWING;
    }

    const D3DCOLOR argb = ColourToArgb(colour);

    D3DXMATRIX body = m;
    ScaleMatrixAxes(&body, size, size, 1.0f);

    for (std::size_t i = 0; i < members.size(); ++i) {
        const CFin& member = members[i];
        CSprite* sprite = energy > 0.0f ? member.aliveSprite : member.deadSprite;

        D3DXVECTOR3 direction;
        D3DXVec3Normalize(&direction, &member.offset);
        const float theta = FloatAtan2(direction.y, direction.x);
        const float s = FloatSin(member.activity);
        const float amplitude = member.strongWiggle ? MEMBER_STRONG_FLAP : MEMBER_WEAK_FLAP;
        const float flap = amplitude * TWO_PI * s;
        const float together = static_cast<float>(i + 1) * p * 0.5f;
        const float roll = theta + flap + together;

        D3DXMATRIX placement;
        D3DXMatrixRotationYawPitchRoll(&placement, 0.0f, 0.0f, roll);
        placement._41 = member.offset.x * size;
        placement._42 = member.offset.y * size;
        placement._43 = member.offset.z * size;
        D3DXMatrixMultiply(&placement, &placement, &m);
        ScaleMatrixAxes(&placement, member.power, member.power, 1.0f);
        SetWorldTransform(placement);

        if (sprite == nullptr)
            continue;
        sprite->baseWidth = MEMBER_BASE_WIDTH;
        sprite->posX = MEMBER_BASE_WIDTH * MEMBER_POS_FRACTION;
        SetCornerColours(sprite, argb);
        sprite->Draw();
    }

    CSprite* bodySprite = energy > 0.0f ? cellSprite : deadCellSprite;
    SetWorldTransform(body);
    if (bodySprite == nullptr)
        return;
    SetCornerColours(bodySprite, argb);
    bodySprite->Draw();
}
