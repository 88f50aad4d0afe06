// Threads that shade the horizontal bands of a large frame together.
#pragma once

#include <cstdint>
#include <functional>

// Frames smaller than this are shaded on the drawing thread alone: the
// hand-over to the threads would cost more than it saves.
constexpr std::int64_t BANDED_FRAME_PIXELS = 1280 * 720;
// Nor are draws that may cover fewer pixels than this.
constexpr std::int64_t BANDED_DRAW_PIXELS = 128 * 1024;
// Bands at most: beyond this the memory bus, not the threads, sets the pace.
constexpr int MAX_BANDS = 4;

// How many bands a width × height frame is shaded in: 1 for a small one,
// otherwise as many as the hardware runs threads, up to MAX_BANDS.
int BandsFor(int width, int height);
// Calls shade(band, false) for every band 0 … bands − 1 at once (band 0 on
// the calling thread), then, once all those have returned, shade(band, true)
// for every band at once; returns when all have.
void RunInBands(int bands, const std::function<void(int band, bool lastRow)>& shade);
