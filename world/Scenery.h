// The pond: a 256 × 256 ripple height field over a rectangle of the tank.
// It tells the physics whether a position is in the water (and lets the
// creatures there stir it), spreads and damps the ripples, and paints the
// surface slope into its water texture. Built without a bitmap manager, it
// has no images and draws nothing; the water is the same.
#pragma once

#include "platform/d3dx8.h"
#include "world/ReferenceScreen.h"

#include <cstdint>
#include <memory>

class CSprite;
class CTexture;

constexpr int WATER_SIDE = 256; // height-field cells per side
constexpr int WATER_CELLS = WATER_SIDE * WATER_SIDE;
// Centre of the water area, tank units.
constexpr float WATER_CENTRE_X = -0.4f;
constexpr float WATER_CENTRE_Y = -0.2f;
// Extent of the water area, tank units: its image of WATER_SIDE pixels on the
// reference screen, less the one pixel a sprite takes off its texture's size.
constexpr float WATER_WIDTH = static_cast<float>(WATER_SIDE) * (1.0f / static_cast<float>(REFERENCE_WIDTH)) -
                              1.0f / static_cast<float>(REFERENCE_WIDTH);
constexpr float WATER_HEIGHT = static_cast<float>(WATER_SIDE) * (1.0f / static_cast<float>(REFERENCE_HEIGHT)) -
                               1.0f / static_cast<float>(REFERENCE_HEIGHT);
// Height added per unit of weight by a creature in the water, and its limit.
constexpr float WATER_STIR_PER_WEIGHT = 8.0f;
constexpr int WATER_MAX_STIR = 128;
// Slopes beyond ±this share the palette's end colours.
constexpr int WATER_MAX_SLOPE = 255;

class CScenery {
public:
    CScenery();
    ~CScenery();
    CScenery(const CScenery&) = delete;
    CScenery& operator=(const CScenery&) = delete;

    // 1 outside the water area (edges included); inside, stirs the surface
    // at the position in proportion to weight and returns 0.
    float TouchWater(const D3DXVECTOR3& position, float weight);
    void StepWater();
    void BeginStep();
    void EndStep();
    void DrawWater();

    // Height of cell (x, y) of a field: x along the tank's x axis, y downwards.
    static std::int16_t& Cell(std::int16_t* field, int x, int y) { return field[x * WATER_SIDE + y]; }
    // The colour of a slope in −256 … 255.
    std::uint32_t SlopeColour(int slope) const { return slopePalette[slope + WATER_SIDE]; }

    std::unique_ptr<CSprite> waterSprite;
    CTexture* rockTexture = nullptr;
    CTexture* waterTexture = nullptr;
    D3DXMATRIX waterTransform{};
    std::int16_t heightsA[WATER_CELLS];
    std::int16_t heightsB[WATER_CELLS];
    // Disturbances go into currentHeights, which the next wave step
    // overwrites; previousHeights is the last wave step's result, drawn.
    std::int16_t* currentHeights = heightsB;
    std::int16_t* previousHeights = heightsA;
    std::uint32_t slopePalette[2 * WATER_SIDE];
    // The heights the water image was last made from: while they stay (a
    // paused world, frames drawn between wave steps) it is not made again.
    std::int16_t imageHeights[WATER_CELLS];
    bool imageMade = false;
};
