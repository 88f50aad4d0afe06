// The creatures' shared body-part sprites, made once per world before any
// creature is built (every fin points at the member sprites), and the colour
// conversion of the creature drawing. CCreature::Draw lives with them.
#pragma once

#include "platform/d3d8.h"

#include <cstddef>

class CSprite;

extern CSprite* cellSprite;
extern CSprite* deadCellSprite;
extern CSprite* memberSprite;
extern CSprite* deadMemberSprite;
extern CSprite* legSprite;
extern CSprite* deadLegSprite;
extern CSprite* finSprite;
extern CSprite* deadFinSprite;
extern CSprite* springSprite;
extern CSprite* deadSpringSprite;

// Phase of the wiggle of held creatures; never reset.
extern float heldPhase;

// Body parts are drawn at a tenth of their image size.
constexpr float CREATURE_SPRITE_SCALE = 0.1f;
// Goals the world has room for without reallocating.
constexpr std::size_t GOAL_LIST_RESERVE = 8;
// Phase gained per draw of a held creature, and its swing (2π × 0.03 both).
constexpr float HELD_PHASE_STEP = 0.18849556f;
constexpr float HELD_SWING = 0.18849556f;
// Flap amplitudes of a firing member, in turns.
constexpr float MEMBER_STRONG_FLAP = 0.03f;
constexpr float MEMBER_WEAK_FLAP = 0.005f;
// A member image is stretched to this width and shifted right by this
// fraction of it, so at a tenth of its size it runs from 0 to 0.03.
constexpr float MEMBER_BASE_WIDTH = 0.3f;
constexpr float MEMBER_POS_FRACTION = 0.05f;

// Creates the ten sprites, sets StepClock to 0 and gives GoalList room for 8.
void LoadCreatureSprites();
// Empties GoalList and destroys the sprites in reverse order.
void ReleaseCreatureSprites();

// Red, green, blue, alpha in 0 … 1 to ARGB bytes, rounded to nearest.
D3DCOLOR ColourToArgb(const float colour[4]);
