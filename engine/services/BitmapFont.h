// A bitmap font: a glyph page (an engine texture holding every glyph image)
// and the metrics read from the text file name + ".FNT", one line per glyph
// in the form "%c = %d %d %d %d" (character, then x, y, width and height of
// its cell on the page, in texels). Sizes are kept in screen units through
// the texture reference size.
#pragma once

#include "engine/graphics/Resource.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CTexture;

// Character codes with a glyph record; higher bytes use the record of code 0.
constexpr int FONT_GLYPH_COUNT = 128;
constexpr const char* FONT_METRICS_EXTENSION = ".FNT";

struct GlyphInfo {
    std::int32_t x;       // left texel column of the cell on the glyph page
    std::int32_t y;       // top texel row
    std::int32_t extentX; // cell width in texels minus one
    std::int32_t extentY; // cell height in texels minus one
    float advance;        // cell width in screen units
};

// One metrics line as scanned.
struct GlyphMetricsLine {
    unsigned char code;
    int x, y, width, height;
};

// Scans "%c = %d %d %d %d" from text … end as the C scanner would on a
// zero-terminated copy, but never reads at or past end (the data need not be
// terminated; a zero byte ends the input). False when fewer than all five
// fields convert.
bool ScanGlyphMetricsLine(const char* text, const char* end, GlyphMetricsLine* line);

class CBitmapFont : public CResource {
public:
    // The glyph page comes from the current bitmap manager under the font's
    // own name; the metrics are read at once (a missing file leaves the font
    // empty: it then draws nothing).
    explicit CBitmapFont(const char* fontName);
    ~CBitmapFont() override;

    // Re-reads the metrics when the metrics file has become newer.
    bool Refresh() override;
    // Reads metricsName + ".FNT" (the font's own name when null).
    bool LoadMetrics(const char* metricsName = nullptr);

    CTexture* texture = nullptr;         // the glyph page; one reference held
    std::unique_ptr<GlyphInfo[]> glyphs; // FONT_GLYPH_COUNT records
    float spaceWidth = 0.0f;             // average cell width, whole texels, screen units
    float lineHeight = 0.0f;             // tallest cell, whole texels, screen units; 0 draws nothing
    std::int32_t metricsTime = 0;        // modification time of the metrics file read, 0 if unknown

private:
    void ParseMetrics(const char* data, std::size_t size);
};
