// The statistics panel drawn over the frame on request: where the run
// stands, how the last generation did, a chart of every ended generation
// (finishers as bars, the best finish time as a line on its own scale) and
// the keys. Drawn with the engine's sprites and bitmap font in screen units,
// so it scales with the window; it reads the world and changes nothing. The
// same object draws the badge of a paused run.
#pragma once

#include "platform/d3d8.h"

class CWorld;
class CSprite;
class CBitmapFont;

// The panel's colours, which the program's notices share.
constexpr D3DCOLOR OVERLAY_PANEL_COLOUR = 0xC0101820u; // dark, translucent
constexpr D3DCOLOR OVERLAY_TEXT_COLOUR = 0xFFFFFFFFu;

class CStatisticsOverlay {
public:
    // Needs the bitmap manager: the panel, bars and lines are one white
    // texture tinted per quad.
    CStatisticsOverlay();
    ~CStatisticsOverlay();
    CStatisticsOverlay(const CStatisticsOverlay&) = delete;
    CStatisticsOverlay& operator=(const CStatisticsOverlay&) = delete;

    // Inside the 2D drawing mode, with the fixed screen view.
    void Draw(const CWorld& world);
    // A small "PAUSED" at the top, above the hall, for a paused run with or
    // without the panel; the same drawing mode.
    void DrawPausedBadge(const CWorld& world);

private:
    // A straight line of the given width in pixels, whatever its direction.
    void Line(float x0, float y0, float x1, float y1, float widthPixels, D3DCOLOR colour);
    void DrawChart(const CWorld& world, float left, float bottom, float right, float top);
    // Prints with the top-left corner, or the top-right one, at (x, y).
    void Print(float x, float y, const char* text);
    void PrintRightAligned(float x, float y, const char* text);

    CSprite* white = nullptr;
    CBitmapFont* font = nullptr; // the world's font, set for each Draw
};
