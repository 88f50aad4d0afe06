// The creatures' shared body-part sprites, which the world that draws them
// owns, and the colour conversion of the creature drawing. CCreature::Draw
// lives with them: it picks a creature's sprites when it draws it.
#pragma once

#include "platform/d3d8.h"

class CSprite;

// The body and member images of living and dead creatures.
struct CreatureSprites {
    CSprite* cell = nullptr;
    CSprite* deadCell = nullptr;
    CSprite* member = nullptr;
    CSprite* deadMember = nullptr;
};

// Body parts are drawn at a tenth of their image size.
constexpr float CREATURE_SPRITE_SCALE = 0.1f;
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

// Creates the four sprites, through the process-wide bitmap manager.
CreatureSprites LoadCreatureSprites();
// Destroys them in reverse order and clears the pointers.
void ReleaseCreatureSprites(CreatureSprites& sprites);

// Red, green, blue, alpha in 0 … 1 to ARGB bytes, rounded to nearest.
D3DCOLOR ColourToArgb(const float colour[4]);
