#include "engine/graphics/Sprite.h"
#include "tests/support/PondFixture.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

namespace {

constexpr DWORD DARK_TEAL = 0xFF141E1E;
constexpr DWORD WHITE = 0xFFFFFFFF;

class Scenery : public PondFixture {
protected:
    std::int16_t& Current(int x, int y) { return CScenery::Cell(scenery->currentHeights, x, y); }
    std::int16_t& Previous(int x, int y) { return CScenery::Cell(scenery->previousHeights, x, y); }

    int NonZeroCells(const std::int16_t* field) const
    {
        int count = 0;
        for (int i = 0; i < WATER_CELLS; ++i)
            count += field[i] != 0;
        return count;
    }

    // A position whose distance from the water centre is exactly (dx, dy).
    static D3DXVECTOR3 AtOffset(float dx, float dy)
    {
        D3DXVECTOR3 p{};
        p.x = WATER_CENTRE_X + dx;
        p.y = WATER_CENTRE_Y + dy;
        while (p.x - WATER_CENTRE_X < dx)
            p.x = std::nextafter(p.x, 1.0f);
        while (p.x - WATER_CENTRE_X > dx)
            p.x = std::nextafter(p.x, -1.0f);
        while (p.y - WATER_CENTRE_Y < dy)
            p.y = std::nextafter(p.y, 1.0f);
        while (p.y - WATER_CENTRE_Y > dy)
            p.y = std::nextafter(p.y, -1.0f);
        return p;
    }

    DWORD WaterPixel(int x, int y)
    {
        DWORD value;
        std::memcpy(&value, scenery->waterTexture->PixelAddress(x, y), sizeof value);
        return value;
    }
};

TEST_F(Scenery, ConstructionRegistersAndSizesTheWater)
{
    ASSERT_NE(scenery->waterTexture, nullptr);
    ASSERT_NE(scenery->rockTexture, nullptr);
    EXPECT_EQ(scenery->waterTexture->width, 256);
    EXPECT_EQ(scenery->waterTexture->height, 256);
    EXPECT_EQ(scenery->waterSprite->texture, scenery->waterTexture);
    EXPECT_EQ(scenery->waterSprite->blendMode, 0);
    EXPECT_FLOAT_EQ(scenery->waterSprite->baseWidth, 255.0f / 800.0f);
    EXPECT_FLOAT_EQ(scenery->waterSprite->baseHeight, 255.0f / 600.0f);
    // The water drawn is exactly the water the creatures swim in.
    EXPECT_EQ(scenery->waterSprite->baseWidth, WATER_WIDTH);
    EXPECT_EQ(scenery->waterSprite->baseHeight, WATER_HEIGHT);
    EXPECT_EQ(scenery->waterTransform._41, -0.4f);
    EXPECT_EQ(scenery->waterTransform._42, -0.2f);
    EXPECT_EQ(scenery->currentHeights, scenery->heightsB);
    EXPECT_EQ(scenery->previousHeights, scenery->heightsA);
    EXPECT_EQ(NonZeroCells(scenery->heightsA) + NonZeroCells(scenery->heightsB), 0);

    const unsigned waterRefs = scenery->waterTexture->refCount;
    CTexture* water = scenery->waterTexture;
    scenery.reset();
    EXPECT_EQ(water->refCount, waterRefs - 1);
}

TEST_F(Scenery, SlopePaletteRunsFromDarkTealToWhite)
{
    const struct {
        int slope;
        DWORD colour;
    } cases[] = {
        {0, DARK_TEAL}, {171, WHITE}, {-171, WHITE}, {255, WHITE}, {-256, WHITE},
        {1, 0xFF151F1F}, {-1, 0xFF151F1F},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scenery->SlopeColour(c.slope), c.colour) << "slope " << c.slope;
    EXPECT_NE(scenery->SlopeColour(170), WHITE);
    EXPECT_EQ(scenery->SlopeColour(170), scenery->SlopeColour(-170));
}

TEST_F(Scenery, TouchWaterAnswersOutsideAndStirsInside)
{
    const float hw = 0.5f * scenery->waterSprite->baseWidth;
    const float hh = 0.5f * scenery->waterSprite->baseHeight;
    const struct {
        D3DXVECTOR3 position;
        float weight;
        float outside;
        int cellX, cellY, added;
    } cases[] = {
        {{{0.0f, 0.0f, 0.0f}}, 1.0f, 1.0f, 0, 0, 0}, // the start of every generation
        {{{-0.4f, -0.2f, 0.0f}}, 1.0f, 0.0f, 128, 128, 8},
        {AtOffset(hw, 0.0f), 1.0f, 1.0f, 0, 0, 0},   // the edges count as outside
        {AtOffset(-hw, 0.0f), 1.0f, 1.0f, 0, 0, 0},
        {AtOffset(0.0f, hh), 1.0f, 1.0f, 0, 0, 0},
        {AtOffset(0.0f, -hh), 1.0f, 1.0f, 0, 0, 0},
        {AtOffset(std::nextafter(hw, 0.0f), 0.0f), 1.0f, 0.0f, 254, 128, 8},
        {AtOffset(std::nextafter(-hw, 0.0f), 0.0f), 1.0f, 0.0f, 1, 128, 8},
        {AtOffset(0.0f, std::nextafter(hh, 0.0f)), 1.0f, 0.0f, 128, 1, 8}, // y runs downwards
        {AtOffset(0.0f, std::nextafter(-hh, 0.0f)), 1.0f, 0.0f, 128, 254, 8},
        {{{-0.4f, -0.2f, 0.0f}}, 10.0f, 0.0f, 128, 128, 80},
        {{{-0.4f, -0.2f, 0.0f}}, 0.2f, 0.0f, 128, 128, 1},
        {{{-0.4f, -0.2f, 0.0f}}, 20.0f, 0.0f, 128, 128, 128},
        {{{-0.4f, -0.2f, 0.0f}}, -1.0f, 0.0f, 128, 128, 0},
    };
    for (const auto& c : cases) {
        std::memset(scenery->heightsA, 0, sizeof scenery->heightsA);
        std::memset(scenery->heightsB, 0, sizeof scenery->heightsB);
        EXPECT_EQ(scenery->TouchWater(c.position, c.weight), c.outside)
            << "at " << c.position.x << ", " << c.position.y;
        EXPECT_EQ(NonZeroCells(scenery->previousHeights), 0);
        EXPECT_EQ(NonZeroCells(scenery->currentHeights), c.added != 0 ? 1 : 0);
        if (c.added != 0) {
            EXPECT_EQ(Current(c.cellX, c.cellY), c.added) << "at " << c.position.x << ", " << c.position.y;
        }
    }
}

TEST_F(Scenery, TouchWaterWrapsSixteenBitHeights)
{
    Current(128, 128) = 32760;
    scenery->TouchWater({{-0.4f, -0.2f, 0.0f}}, 1.0f);
    EXPECT_EQ(Current(128, 128), -32768);
}

TEST_F(Scenery, StepWaterSpreadsDampsAndSwaps)
{
    scenery->StepWater();
    EXPECT_EQ(NonZeroCells(scenery->heightsA) + NonZeroCells(scenery->heightsB), 0);

    // A crest in the drawn field spreads to its eight neighbours.
    Previous(100, 60) = 64;
    std::int16_t* before = scenery->currentHeights;
    scenery->StepWater();
    EXPECT_EQ(scenery->previousHeights, before);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            EXPECT_EQ(Previous(100 + dx, 60 + dy), dx == 0 && dy == 0 ? 0 : 15) << dx << ", " << dy;
    EXPECT_EQ(NonZeroCells(scenery->previousHeights), 8);

    // A touch between two steps turns into a trough.
    std::memset(scenery->heightsA, 0, sizeof scenery->heightsA);
    std::memset(scenery->heightsB, 0, sizeof scenery->heightsB);
    scenery->TouchWater({{-0.4f, -0.2f, 0.0f}}, 8.0f);
    scenery->StepWater();
    EXPECT_EQ(Previous(128, 128), -63);
    EXPECT_EQ(NonZeroCells(scenery->previousHeights), 1);

    // Negative sums truncate towards zero: n / 4 = -2, (-2 - 0) × 63 / 64 = -1.
    std::memset(scenery->heightsA, 0, sizeof scenery->heightsA);
    std::memset(scenery->heightsB, 0, sizeof scenery->heightsB);
    Previous(30, 30) = -9;
    scenery->StepWater();
    EXPECT_EQ(Previous(31, 31), -1);
}

TEST_F(Scenery, StepWaterNeverWritesTheBorder)
{
    Previous(1, 1) = 64;
    Previous(254, 254) = 64;
    scenery->StepWater();
    EXPECT_EQ(Previous(2, 2), 15);
    EXPECT_EQ(Previous(253, 253), 15);
    for (int i = 0; i < WATER_SIDE; ++i) {
        EXPECT_EQ(Previous(0, i), 0);
        EXPECT_EQ(Previous(i, 0), 0);
        EXPECT_EQ(Previous(255, i), 0);
        EXPECT_EQ(Previous(i, 255), 0);
    }
}

TEST_F(Scenery, StepWaterReturnsToFlatWithoutDisturbances)
{
    scenery->TouchWater({{-0.45f, -0.15f, 0.0f}}, 10.0f);
    for (int step = 0; step < 2000; ++step)
        scenery->StepWater();
    EXPECT_EQ(NonZeroCells(scenery->previousHeights), 0);
    EXPECT_EQ(NonZeroCells(scenery->currentHeights), 0);
}

TEST_F(Scenery, DrawWaterShadesTheDiagonalSlope)
{
    scenery->DrawWater();
    ASSERT_TRUE(scenery->waterTexture->Lock(false, true));
    for (int x = 1; x <= 254; ++x)
        for (int y = 1; y <= 254; ++y)
            ASSERT_EQ(WaterPixel(x, y), DARK_TEAL) << x << ", " << y;
    scenery->waterTexture->Unlock();

    Previous(50, 60) = 10;
    Previous(90, 20) = 300; // beyond the palette: clamped
    scenery->DrawWater();
    EXPECT_EQ(scenery->waterTexture->lockCount, 0);
    EXPECT_EQ(scenery->rockTexture->lockCount, 0);
    ASSERT_TRUE(scenery->waterTexture->Lock(false, true));
    EXPECT_EQ(WaterPixel(50, 60), scenery->SlopeColour(10));
    EXPECT_EQ(WaterPixel(51, 61), scenery->SlopeColour(-10));
    EXPECT_EQ(WaterPixel(51, 60), DARK_TEAL);
    EXPECT_EQ(WaterPixel(90, 20), WHITE);
    EXPECT_EQ(WaterPixel(91, 21), WHITE);
    scenery->waterTexture->Unlock();
}

TEST_F(Scenery, StepBracketLocksTheWaterForReading)
{
    scenery->BeginStep();
    EXPECT_EQ(scenery->waterTexture->lockCount, 1);
    EXPECT_TRUE(scenery->waterTexture->lockedReadOnly);
    scenery->EndStep();
    EXPECT_EQ(scenery->waterTexture->lockCount, 0);
    EXPECT_EQ(scenery->waterTexture->lockedBits, nullptr);
}

TEST(SceneryWithoutImages, WithoutABitmapManagerTheWaterIsTheSameAndNothingIsDrawn)
{
    IDirect3DDevice8 device(64, 64);
    SetD3DDevice(&device);
    ASSERT_EQ(currentBitmapManager, nullptr);
    {
        CScenery scenery;
        EXPECT_EQ(scenery.waterTexture, nullptr);
        EXPECT_EQ(scenery.rockTexture, nullptr);
        scenery.BeginStep();
        D3DXVECTOR3 centre{};
        centre.x = WATER_CENTRE_X;
        centre.y = WATER_CENTRE_Y;
        EXPECT_EQ(scenery.TouchWater(centre, 1.0f), 0.0f);
        EXPECT_EQ(CScenery::Cell(scenery.currentHeights, 128, 128), 8);
        scenery.StepWater();
        scenery.EndStep();
        device.BeginScene();
        scenery.DrawWater();
        device.EndScene();
    }
    for (UINT i = 0; i < 64 * 64; ++i)
        ASSERT_EQ(device.BackBufferPixels()[i], 0u) << i;
    SetD3DDevice(nullptr);
}

} // namespace
