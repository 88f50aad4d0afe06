#include "creature/CreatureDraw.h"

#include "creature/Creature.h"
#include "engine/graphics/Colour.h"
#include "engine/graphics/Draw2D.h"
#include "engine/graphics/MatrixOps.h"
#include "engine/graphics/Sprite.h"
#include "engine/services/FloatMath.h"

#include <cmath>
#include <cstdint>

namespace {

CSprite* LoadPartSprite(const char* imageName)
{
    CSprite* sprite = new CSprite(imageName);
    sprite->blendMode = BLEND_ADDITIVE;
    sprite->scaleX *= CREATURE_SPRITE_SCALE;
    sprite->scaleY *= CREATURE_SPRITE_SCALE;
    return sprite;
}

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

CreatureSprites LoadCreatureSprites()
{
    CreatureSprites sprites;
    sprites.cell = LoadPartSprite("Cell");
    sprites.deadCell = LoadPartSprite("Cell1");
    sprites.member = LoadPartSprite("Member1");
    sprites.deadMember = LoadPartSprite("MemberDead");
    return sprites;
}

void ReleaseCreatureSprites(CreatureSprites& sprites)
{
    delete sprites.deadMember;
    delete sprites.member;
    delete sprites.deadCell;
    delete sprites.cell;
    sprites = CreatureSprites{};
}

void CCreature::Draw(const CreatureSprites& sprites, float& heldPhase, const D3DXMATRIX* matrix) const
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
        CSprite* sprite = energy > 0.0f ? sprites.member : sprites.deadMember;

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

    CSprite* bodySprite = energy > 0.0f ? sprites.cell : sprites.deadCell;
    SetWorldTransform(body);
    if (bodySprite == nullptr)
        return;
    SetCornerColours(bodySprite, argb);
    bodySprite->Draw();
}
