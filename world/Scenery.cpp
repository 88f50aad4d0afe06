#include "world/Scenery.h"

#include "engine/graphics/BitmapManager.h"
#include "engine/graphics/Colour.h"
#include "engine/graphics/Device.h"
#include "engine/graphics/Draw2D.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* ROCK_IMAGE_NAME = "Rock";
constexpr const char* WATER_IMAGE_NAME = "WaterBuf";

// Shading: slope magnitude m gives the level m × 3/512 (at most 1) between
// dark teal (20, 30, 30) and white.
constexpr float SLOPE_LEVEL_PER_STEP = 0.005859375f;
constexpr float WATER_DARK_RED = 0.078431375f;   // 20 / 255
constexpr float WATER_RED_RANGE = 0.9215687f;    // 235 / 255
constexpr float WATER_DARK_GREEN = 0.11764707f;  // 30 / 255 (blue too)
constexpr float WATER_GREEN_RANGE = 0.882353f;   // 225 / 255

// Wave step: the new height is (neighbour sum / 4 − old height) × 63 / 64.
constexpr int WAVE_NEIGHBOUR_DIVISOR = 4;
constexpr int WAVE_DAMPING_NUMERATOR = 63;
constexpr int WAVE_DAMPING_DENOMINATOR = 64;

// Cells 0 and 255 of either axis are the fixed edge.
constexpr int WATER_FIRST_INNER = 1;
constexpr int WATER_LAST_INNER = WATER_SIDE - 2;
constexpr float WATER_CELL_SCALE = 127.0f; // cells from the centre to the edge
constexpr float WATER_CENTRE_CELL = 128.0f;
// Columns of water pixels shaded together: a 64-byte cache line of them.
constexpr int WATER_DRAW_BAND = 16;

// Eight heights, or eight unsigned 16-bit lanes, in the compilers' portable
// vector types.
using Heights8 = std::int16_t __attribute__((vector_size(16)));
using Lanes8 = std::uint16_t __attribute__((vector_size(16)));
constexpr int LANES = 8;

std::uint32_t SlopeShade(int magnitude)
{
    float level = magnitude * SLOPE_LEVEL_PER_STEP;
    if (level > 1.0f)
        level = 1.0f;
    const float red = WATER_DARK_RED + level * WATER_RED_RANGE;
    const float greenBlue = WATER_DARK_GREEN + level * WATER_GREEN_RANGE;
    const std::uint32_t alpha = ChannelByte(1.0f);
    return (alpha << 24) | (ChannelByte(red) << 16) | (ChannelByte(greenBlue) << 8) | ChannelByte(greenBlue);
}

int ClampCell(int cell)
{
    return std::clamp(cell, WATER_FIRST_INNER, WATER_LAST_INNER);
}

// For y = 1 … 256 (the last two unused): indices[y] = the palette index
// (slope + 256) of cell (x, y), whose slope is its height less that of cell
// (x − 1, y − 1), clamped to ±255. Eight at a time and exact: the larger
// height less the smaller cannot overflow an unsigned lane.
void ColumnSlopeIndices(const std::int16_t* heights, int x, std::uint16_t* indices)
{
    const Lanes8 maxSlope = Lanes8{} + WATER_MAX_SLOPE;
    const std::int16_t* column = heights + x * WATER_SIDE;
    const std::int16_t* leftColumn = heights + (x - 1) * WATER_SIDE;
    for (int y = WATER_FIRST_INNER; y <= WATER_SIDE; y += LANES) {
        Heights8 a, b;
        std::memcpy(&a, column + y, sizeof a);
        std::memcpy(&b, leftColumn + y - 1, sizeof b);
        const Lanes8 falling = reinterpret_cast<Lanes8>(a < b); // all ones or zero
        const Lanes8 magnitude = reinterpret_cast<Lanes8>(a < b ? b : a) - reinterpret_cast<Lanes8>(a < b ? a : b);
        const Lanes8 excess = magnitude > maxSlope ? magnitude - maxSlope : Lanes8{};
        const Lanes8 clamped = magnitude - excess;
        // (m ^ all ones) − all ones = −m.
        const Lanes8 index = ((clamped ^ falling) - falling) + WATER_SIDE;
        std::memcpy(indices + y, &index, sizeof index);
    }
}

} // namespace

CScenery::CScenery()
{
    if (currentBitmapManager != nullptr) {
        waterSprite = std::make_unique<CSprite>();
        rockTexture = currentBitmapManager->AddBitmap(ROCK_IMAGE_NAME, BITMAP_FROM_FILE_FORMAT,
                                                      BITMAP_FROM_FILE_SIDE, BITMAP_FROM_FILE_SIDE);
        waterTexture = currentBitmapManager->AddBitmap(WATER_IMAGE_NAME, D3DFMT_X8R8G8B8, WATER_SIDE, WATER_SIDE);
        waterSprite->AttachTexture(waterTexture, true);
    }
    D3DXMatrixTranslation(&waterTransform, WATER_CENTRE_X, WATER_CENTRE_Y, 0.0f);
    std::memset(heightsA, 0, sizeof heightsA);
    std::memset(heightsB, 0, sizeof heightsB);
    currentHeights = heightsB;
    previousHeights = heightsA;
    for (int m = 0; m <= WATER_SIDE; ++m) {
        const std::uint32_t colour = SlopeShade(m);
        if (m >= 1)
            slopePalette[WATER_SIDE - m] = colour;
        if (m < WATER_SIDE)
            slopePalette[WATER_SIDE + m] = colour;
    }
}

CScenery::~CScenery()
{
    if (currentBitmapManager != nullptr) {
        currentBitmapManager->Release(waterTexture);
        currentBitmapManager->Release(rockTexture);
    }
    waterSprite.reset();
}

float CScenery::TouchWater(const D3DXVECTOR3& position, float weight)
{
    const float dx = position.x - waterTransform._41;
    const float dy = position.y - waterTransform._42;
    const float hw = 0.5f * WATER_WIDTH;
    const float hh = 0.5f * WATER_HEIGHT;
    if (!(-hw < dx && dx < hw) || !(-hh < dy && dy < hh))
        return 1.0f;

    const int x = ClampCell(static_cast<int>(dx / hw * WATER_CELL_SCALE + WATER_CENTRE_CELL));
    const int y = ClampCell(static_cast<int>(dy / hh * -WATER_CELL_SCALE + WATER_CENTRE_CELL));
    // Clamped before the conversion so that no weight can overflow it.
    const float stir = std::clamp(weight * WATER_STIR_PER_WEIGHT, 0.0f, static_cast<float>(WATER_MAX_STIR));
    const int amount = static_cast<int>(stir);
    std::int16_t& cell = Cell(currentHeights, x, y);
    cell = static_cast<std::int16_t>(cell + amount);
    return 0.0f;
}

void CScenery::StepWater()
{
    // The eight neighbours summed in another grouping, which integer addition
    // allows: the left and right columns are added once per cell, not thrice.
    int sides[WATER_SIDE];
    for (int x = WATER_FIRST_INNER; x <= WATER_LAST_INNER; ++x) {
        const std::int16_t* left = previousHeights + (x - 1) * WATER_SIDE;
        const std::int16_t* middle = previousHeights + x * WATER_SIDE;
        const std::int16_t* right = previousHeights + (x + 1) * WATER_SIDE;
        std::int16_t* out = currentHeights + x * WATER_SIDE;
        for (int y = 0; y < WATER_SIDE; ++y)
            sides[y] = left[y] + right[y];
        for (int y = WATER_FIRST_INNER; y <= WATER_LAST_INNER; ++y) {
            const int n = sides[y - 1] + sides[y] + sides[y + 1] + middle[y - 1] + middle[y + 1];
            const int value = n / WAVE_NEIGHBOUR_DIVISOR - out[y];
            out[y] = static_cast<std::int16_t>(value * WAVE_DAMPING_NUMERATOR / WAVE_DAMPING_DENOMINATOR);
        }
    }
    std::swap(currentHeights, previousHeights);
}

void CScenery::BeginStep()
{
    if (waterTexture != nullptr)
        waterTexture->Lock(false, true);
}

void CScenery::EndStep()
{
    if (waterTexture != nullptr)
        waterTexture->Unlock();
}

void CScenery::DrawWater()
{
    if (!waterSprite)
        return;
    const bool rockLocked = rockTexture != nullptr && rockTexture->Lock(false, true);
    // The image only feeds pixels: a frame the device does not rasterise
    // needs none, and the next one it does makes it whole from the heights.
    const IDirect3DDevice8* device = GetD3DDevice();
    const bool seen = device == nullptr || !device->SkipsPixelWork();
    const bool changed = !imageMade || std::memcmp(imageHeights, previousHeights, sizeof imageHeights) != 0;
    // A refused lock leaves no pixels to write; the water keeps its last image.
    if (seen && changed && waterTexture != nullptr && waterTexture->Lock(true, false)) {
        std::memcpy(imageHeights, previousHeights, sizeof imageHeights);
        imageMade = true;
        // The heights run along y and the pixels along x: bands of columns,
        // shaded a column at a time and stored a row at a time, keep both
        // within a few cache lines.
        std::uint16_t indices[WATER_DRAW_BAND][WATER_SIDE + 1];
        CTexture* const texture = waterTexture;
        for (int band = 0; band < WATER_SIDE; band += WATER_DRAW_BAND) {
            const int firstX = std::max(band, WATER_FIRST_INNER);
            const int columns = std::min(band + WATER_DRAW_BAND - 1, WATER_LAST_INNER) - firstX + 1;
            for (int i = 0; i < columns; ++i)
                ColumnSlopeIndices(previousHeights, firstX + i, indices[i]);
            for (int y = WATER_FIRST_INNER; y <= WATER_LAST_INNER; ++y) {
                for (int i = 0; i < columns; ++i)
                    texture->SetPixel(firstX + i, y, slopePalette[indices[i][y]]);
            }
        }
        waterTexture->Unlock();
    }
    if (rockLocked)
        rockTexture->Unlock();
    SetWorldTransform(waterTransform);
    waterSprite->Draw();
}
