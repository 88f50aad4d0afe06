#include "creature/Creature.h"
#include "creature/CreatureDraw.h"
#include "creature/Member.h"
#include "engine/graphics/BitmapManager.h"
#include "engine/graphics/Device.h"
#include "engine/graphics/Draw2D.h"
#include "engine/graphics/RenderStateCache.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "tests/support/TargaFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

TEST(CreatureColour, ChannelsRoundToBytesInArgbOrder)
{
    struct Case {
        float colour[4];
        D3DCOLOR argb;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{1.0f, 0.5f, 0.0f, 1.0f}, 0xFFFF8000u},
        {{0.002f, 0.001f, 0.0f, 0.0f}, 0x00010000u},
        {{1.5f, -0.5f, 2.0f, 7.0f}, 0xFFFF00FFu},
        {{0.25f, 0.75f, 0.5f, 0.5f}, 0x8040BF80u}, // 63.75 → 64, 191.25 → 191, 127.5 → 128
        {{nan, 0.0f, 0.0f, 1.0f}, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.argb));
        EXPECT_EQ(ColourToArgb(c.colour), c.argb);
    }
}

constexpr UINT SIDE = 64;

// A 64 × 64 back buffer with a 64 × 64 reference, so the 8 × 8 white fixture
// images give quads of a few pixels; creatures are drawn additively on black.
class CreatureDraw : public testing::Test {
protected:
    void SetUp() override
    {
        dir.Enter();
        for (const char* name : {"Cell", "Cell1", "Member1", "MemberDead"})
            dir.Write(std::string(name) + ".TGA", targa::Solid(8, 8, 0xFFFFFFFF));
        SetD3DDevice(&device);
        SetTextureReferenceSize(SIDE, SIDE);
        bitmaps = new CBitmapResourceAddManager(BITMAP_MANAGER_CAPACITY);
        sprites = LoadCreatureSprites();
    }
    void TearDown() override
    {
        ReleaseCreatureSprites(sprites);
        delete bitmaps;
        SetD3DDevice(nullptr);
        SetTextureReferenceSize(1, 1);
    }

    // A creature of size 2 and colour (1, 0.5, 0, 1) with one fin of power 1
    // at rest pointing at angle π/2.
    static CCreature UprightFinCreature()
    {
        CCreature creature;
        creature.SetSize(2.0f);
        creature.colour[0] = 1.0f;
        creature.colour[1] = 0.5f;
        creature.colour[2] = 0.0f;
        creature.colour[3] = 1.0f;
        CFin fin;
        fin.SetAngle(PI / 2.0f);
        creature.AddMember(fin);
        return creature;
    }

    void Draw(const CCreature& creature) { creature.Draw(sprites, heldPhase, nullptr); }
    std::string DrawAndMap(const CCreature& creature, const D3DXMATRIX* matrix)
    {
        device.Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device.BeginScene();
        BeginDraw2D();
        creature.Draw(sprites, heldPhase, matrix);
        EndDraw2D();
        device.EndScene();
        std::string out;
        for (UINT y = 0; y < SIDE; ++y) {
            for (UINT x = 0; x < SIDE; ++x)
                out += (Pixel(x, y) != 0) ? '#' : '.';
            out += '\n';
        }
        return out;
    }
    DWORD Pixel(UINT x, UINT y) const { return device.BackBufferPixels()[y * SIDE + x] & 0xFFFFFF; }

    // The map with the given inclusive rectangles lit.
    static std::string Expected(std::initializer_list<std::array<int, 4>> rects)
    {
        std::string out;
        for (int y = 0; y < static_cast<int>(SIDE); ++y) {
            for (int x = 0; x < static_cast<int>(SIDE); ++x) {
                bool lit = false;
                for (const auto& r : rects)
                    lit = lit || (x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3]);
                out += lit ? '#' : '.';
            }
            out += '\n';
        }
        return out;
    }

    TempFolder dir;
    IDirect3DDevice8 device{SIDE, SIDE};
    CBitmapResourceAddManager* bitmaps = nullptr;
    CreatureSprites sprites;
    float heldPhase = 0.0f;
};

TEST_F(CreatureDraw, LoadingMakesTheFourSpritesAndReleasingHandsTheImagesBack)
{
    CSprite* const* parts[] = {&sprites.cell, &sprites.deadCell, &sprites.member, &sprites.deadMember};
    const char* names[] = {"Cell", "Cell1", "Member1", "MemberDead"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        const CSprite* sprite = *parts[i];
        ASSERT_NE(sprite, nullptr);
        EXPECT_STREQ(sprite->texture->name.get(), names[i]);
        EXPECT_EQ(sprite->blendMode, BLEND_ADDITIVE);
        EXPECT_EQ(sprite->scaleX, 0.1f);
        EXPECT_EQ(sprite->scaleY, 0.1f);
        // Registered in creation order, after the placeholder.
        EXPECT_EQ(bitmaps->items[i + 1].get(), sprite->texture);
    }
    EXPECT_EQ(bitmaps->items[5].get(), nullptr); // nothing else is loaded
    CTexture* cellTexture = sprites.cell->texture;

    ReleaseCreatureSprites(sprites);
    for (CSprite* const* part : parts)
        EXPECT_EQ(*part, nullptr);
    EXPECT_EQ(cellTexture->refCount, -1);
    sprites = LoadCreatureSprites();
}

TEST_F(CreatureDraw, AnUprightFinRunsFromTheRimOutwards)
{
    CCreature creature = UprightFinCreature();
    // Placed elsewhere: the given matrix wins over the creature's transform.
    creature.transform._41 = 0.3f;
    creature.transform._42 = 0.3f;
    D3DXMATRIX scaleFour;
    D3DXMatrixScaling(&scaleFour, 4.0f, 4.0f, 1.0f);

    // At size 2 the fin spans y 0.028 … 0.058; the matrix makes that
    // 0.112 … 0.232, rows 24.8 … 17.2 of the 64-pixel buffer. The body is
    // 0.1 × 7/64 × 2 × 4 = 5.6 pixels square about the centre.
    EXPECT_EQ(DrawAndMap(creature, &scaleFour), Expected({{31, 18, 33, 24}, {30, 30, 34, 34}}));
    EXPECT_EQ(Pixel(32, 20), 0xFF8000u); // white images tinted by the creature's colour

    // Without a matrix the creature's own transform places it.
    creature.transform = scaleFour;
    creature.transform._41 = -0.25f;
    EXPECT_EQ(DrawAndMap(creature, nullptr), Expected({{15, 18, 17, 24}, {14, 30, 18, 34}}));
}

TEST_F(CreatureDraw, DeadCreaturesUseTheDeadImagesInTheirOwnColour)
{
    constexpr D3DCOLOR untouched = 0x12345678;
    for (CSprite* sprite : {sprites.cell, sprites.deadCell, sprites.member, sprites.deadMember})
        for (D3DCOLOR& corner : sprite->colour)
            corner = untouched;

    CCreature creature = UprightFinCreature();
    creature.SetEnergy(0.0f);
    Draw(creature);
    EXPECT_EQ(sprites.deadCell->colour[3], 0xFFFF8000u);
    EXPECT_EQ(sprites.deadMember->colour[0], 0xFFFF8000u);
    EXPECT_EQ(sprites.deadMember->baseWidth, MEMBER_BASE_WIDTH);
    EXPECT_EQ(sprites.cell->colour[0], untouched);
    EXPECT_EQ(sprites.member->colour[0], untouched);

    creature.SetEnergy(5.0f);
    creature.colour[2] = 1.0f;
    Draw(creature);
    EXPECT_EQ(sprites.cell->colour[2], 0xFFFF80FFu);
    EXPECT_EQ(sprites.member->colour[1], 0xFFFF80FFu);
    EXPECT_FLOAT_EQ(sprites.member->posX, 0.015f);
    EXPECT_EQ(sprites.deadCell->colour[0], 0xFFFF8000u);

    // Without members only the body is drawn.
    CCreature bare;
    bare.SetSize(2.0f);
    D3DXMATRIX scaleFour;
    D3DXMatrixScaling(&scaleFour, 4.0f, 4.0f, 1.0f);
    EXPECT_EQ(DrawAndMap(bare, &scaleFour), Expected({{30, 30, 34, 34}}));
}

TEST_F(CreatureDraw, OnlyHeldCreaturesAdvanceTheWigglePhase)
{
    CCreature creature = UprightFinCreature();
    const float start = heldPhase;
    Draw(creature);
    EXPECT_EQ(heldPhase, start);

    creature.held = true;
    Draw(creature);
    EXPECT_EQ(heldPhase, start + HELD_PHASE_STEP);
    Draw(creature);
    EXPECT_EQ(heldPhase, start + HELD_PHASE_STEP + HELD_PHASE_STEP);
}

} // namespace

namespace {

// The images shipped in Data/: present, of the sizes the drawing assumes,
// with black backgrounds for the additive parts.
class ShippedImage : public testing::Test {
protected:
    void SetUp() override { SetD3DDevice(&device); }
    void TearDown() override
    {
        if (texture != nullptr)
            texture->Release();
        SetD3DDevice(nullptr);
    }

    bool Load(const std::string& name)
    {
        const std::string path = std::string(SWIMLAB_SOURCE_DIR) + "/Data/" + name + ".TGA";
        if (FAILED(D3DXCreateTextureFromFileExA(&device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                                D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE,
                                                0, nullptr, nullptr, &texture)))
            return false;
        texture->GetLevelDesc(0, &desc);
        return true;
    }
    // Red, green and blue of a texel, 0xRRGGBB, or its alpha.
    DWORD Colour(UINT x, UINT y) { return Texel(x, y) & 0xFFFFFF; }
    DWORD Alpha(UINT x, UINT y) { return Texel(x, y) >> 24; }
    DWORD Texel(UINT x, UINT y)
    {
        D3DLOCKED_RECT locked;
        texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
        DWORD value = 0;
        std::memcpy(&value, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + 4 * x, sizeof value);
        texture->UnlockRect(0);
        return value;
    }

    IDirect3DDevice8 device{8, 8};
    IDirect3DTexture8* texture = nullptr;
    D3DSURFACE_DESC desc = {};
};

TEST_F(ShippedImage, EveryImageLoadsAtItsSize)
{
    struct Image {
        const char* name;
        UINT width, height;
    };
    const Image images[] = {{"Cell", 256, 256},    {"Cell1", 256, 256},    {"Member1", 128, 64},
                            {"MemberDead", 128, 64}, {"Leg", 64, 32},       {"LegDead", 64, 32},
                            {"Fin", 64, 64},       {"FinDead", 64, 64},    {"Spring", 64, 32},
                            {"SpringDead", 64, 32}, {"CellBkg", 64, 64},   {"Goal", 128, 128},
                            {"Rock", 64, 64},      {"Font/Arial16", 256, 128}};
    for (const Image& image : images) {
        SCOPED_TRACE(image.name);
        ASSERT_TRUE(Load(image.name));
        EXPECT_EQ(desc.Width, image.width);
        EXPECT_EQ(desc.Height, image.height);
        texture->Release();
        texture = nullptr;
    }
}

TEST_F(ShippedImage, BodiesCoverTheFinRootsOnBlack)
{
    DWORD brightest[2] = {0, 0};
    const char* names[] = {"Cell", "Cell1"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_TRUE(Load(names[i]));
        // Fins attach at 0.875 of the half-size (0.014 of 0.016 screen units);
        // the living body glows there, the shrivelled dead one still shows.
        const DWORD atRoot = i == 0 ? 0x40u : 0x10u;
        EXPECT_GT(Colour(128 + 112, 128) & 0xFF, atRoot);
        EXPECT_GT(Colour(128, 128 - 112) & 0xFF, atRoot);
        EXPECT_EQ(Colour(0, 0), 0u);
        EXPECT_EQ(Colour(255, 128), 0u);
        for (UINT x = 128; x < 256; ++x)
            brightest[i] = std::max(brightest[i], Colour(x, 128) & 0xFF);
        texture->Release();
        texture = nullptr;
    }
    EXPECT_LT(brightest[1], brightest[0] / 2) << "dead bodies are dim";
}

TEST_F(ShippedImage, MembersPointAlongXFromTheirLeftEdge)
{
    ASSERT_TRUE(Load("Member1"));
    EXPECT_GT(Colour(0, 32) & 0xFF, 0x80u);
    EXPECT_GT(Colour(64, 32) & 0xFF, 0x40u);
    EXPECT_EQ(Colour(127, 32), 0u);
    EXPECT_EQ(Colour(0, 0), 0u);
    EXPECT_EQ(Colour(64, 63), 0u);
}

TEST_F(ShippedImage, TheHallTileIsSemiTransparent)
{
    ASSERT_TRUE(Load("CellBkg"));
    EXPECT_GT(Alpha(32, 32), 0x80u);
    EXPECT_LT(Alpha(32, 32), 0xFFu);
    EXPECT_EQ(Alpha(0, 0), 0u);
}

} // namespace
