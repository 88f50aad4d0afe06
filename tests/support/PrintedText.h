// Checking the text a drawing prints, pixel for pixel: the drawing is made
// once as it is and once with its font's glyph page taken away (every
// placement and measure the same, no glyph drawn); the expected text printed
// over the second at the place the drawing prints it must give the first.
#pragma once

#include "engine/graphics/Draw2D.h"
#include "engine/graphics/MatrixOps.h"
#include "engine/services/BitmapFont.h"
#include "engine/services/TextPrinter.h"
#include "tests/support/StandaloneWorld.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The back buffer as it is.
inline std::vector<std::uint32_t> BackBuffer(const IDirect3DDevice8& device)
{
    const std::uint32_t* pixels = device.BackBufferPixels();
    return std::vector<std::uint32_t>(pixels, pixels + device.BackBufferWidth() * device.BackBufferHeight());
}

// A frame of the 2D drawing mode in fixed screen units, on black.
inline std::vector<std::uint32_t> ScreenFrame(StandaloneWorld& engine, const std::function<void()>& draw)
{
    engine.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    engine.device->BeginScene();
    BeginDraw2D();
    engine.world->SetView(false, false);
    draw();
    EndDraw2D();
    engine.device->EndScene();
    return BackBuffer(*engine.device);
}

// The same frame with the world's font drawing no glyph.
inline std::vector<std::uint32_t> ScreenFrameWithoutGlyphs(StandaloneWorld& engine, const std::function<void()>& draw)
{
    CBitmapFont& font = *engine.world->hudFont;
    CTexture* page = font.texture;
    font.texture = nullptr;
    std::vector<std::uint32_t> frame = ScreenFrame(engine, draw);
    font.texture = page;
    return frame;
}

// Prints text with the world's font over the back buffer as it is, its first
// line's top-left corner at (x, y) in screen units.
inline std::vector<std::uint32_t> PrintOver(StandaloneWorld& engine, float x, float y, float scale, D3DCOLOR colour,
                                            const std::string& text)
{
    engine.device->BeginScene();
    BeginDraw2D();
    engine.world->SetView(false, false);
    SetUniformScale2D(&textMatrix, scale);
    const D3DCOLOR before = textColor;
    textColor = colour;
    PrintText(engine.world->hudFont, x, y, "%s", text.c_str());
    textColor = before;
    SetUniformScale2D(&textMatrix, 1.0f);
    EndDraw2D();
    engine.device->EndScene();
    return BackBuffer(*engine.device);
}

// Rows [first, end) of the back buffer's lines of text that start at screen
// height y, lines lineCount high: the rows the lines' glyphs cover, less one
// at each edge, which a glyph of a neighbouring line may touch.
struct RowBand {
    int first = 0, end = 0;
};
inline RowBand TextRows(const StandaloneWorld& engine, float y, float scale, int lineCount = 1)
{
    const float height = static_cast<float>(engine.device->BackBufferHeight());
    const float lineRows = engine.world->hudFont->lineHeight * scale * height;
    const float top = (0.5f - y) * height;
    return RowBand{static_cast<int>(top) + 1, static_cast<int>(top + lineRows * static_cast<float>(lineCount)) - 1};
}

// How many pixels of the rows differ between two frames, and the first of them.
struct RowsDifference {
    int pixels = 0;
    int firstRow = -1;
};
inline RowsDifference CompareRows(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                                  UINT width, RowBand rows)
{
    RowsDifference d;
    for (int y = rows.first; y < rows.end; ++y)
        for (UINT x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            if (a[i] == b[i])
                continue;
            if (d.pixels++ == 0)
                d.firstRow = y;
        }
    return d;
}
