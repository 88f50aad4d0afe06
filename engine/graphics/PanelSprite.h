// A sprite of one small white texture, so that its corner colours alone say
// what it draws: the translucent panels of the overlays and the notices, and
// the statistics' bars and lines, as filled rectangles in screen units.
#pragma once

#include "platform/d3d8.h"

class CSprite;

// A new sprite (the caller deletes it), alpha blended, that owns the white
// texture the bitmap manager makes under textureName; with no bitmap manager
// it has no texture and FillPanelRect draws nothing with it.
CSprite* MakePanelSprite(const char* textureName);

// Fills the rectangle (screen units) with colour; in the 2D drawing mode, and
// leaves the identity as the world transform.
void FillPanelRect(CSprite& sprite, float left, float bottom, float right, float top, D3DCOLOR colour);
