// Where a frame of the configured size goes in a window of another size:
// scaled as large as fits, its aspect kept, centred between black bars. The
// same rectangle maps the cursor back to frame pixels, so everything above
// the backend sees only the configured size.
#pragma once

struct LetterboxRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The frame's rectangle in an area of areaWidth × areaHeight (window points
// or drawable pixels); the whole area when it is the frame's size. Never
// smaller than one pixel.
LetterboxRect Letterbox(int frameWidth, int frameHeight, int areaWidth, int areaHeight);

// The frame pixel under the area's pixel (x, y): the one holding that
// pixel's top left corner, so an unscaled frame's pixels map to themselves. Points outside the rectangle map outside the frame, as a
// cursor held outside an unscaled window lies outside its client area.
void AreaToFrame(const LetterboxRect& rect, int frameWidth, int frameHeight, int& x, int& y);

// What an input feed keeps to give the cursor in frame pixels: the frame's
// size and that of the area it is shown in (window points or client pixels).
// A frame of width 0 is not mapped.
struct CursorMapping {
    int frameWidth = 0, frameHeight = 0;
    int areaWidth = 0, areaHeight = 0;
};

// The largest size with the frame's aspect that fits in available, or the
// frame's own when it fits.
void FitToArea(int frameWidth, int frameHeight, int availableWidth, int availableHeight, int& width, int& height);
