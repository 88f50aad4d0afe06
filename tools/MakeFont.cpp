// Renders the program's bitmap font: a glyph page of the printable ASCII
// characters (32-126), white with the glyph coverage in alpha, and its
// metrics file with one "%c = %d %d %d %d" line per character (x, y, width,
// height of the glyph's cell on the page, in texels):
//   make_font <TrueType font> <pixel size> <output path without extension> <emboldening>
// writes <path>.TGA and <path>.FNT; strokes are thickened by the emboldening,
// in 1/64 pixel. Each cell is as wide as the glyph's advance (or its image,
// when that is wider) and as tall as the line, because the printer stretches
// a cell to exactly that quad and moves on by its width.
#include "TargaWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int FIRST_CHARACTER = 32;
constexpr int LAST_CHARACTER = 126;
constexpr int PAGE_WIDTH = 256;  // texels; the height is the next power of two that fits
constexpr int CELL_GAP = 1;      // empty texels between cells, so filtering never bleeds

struct Glyph {
    int code;
    int advance;       // texels
    int left, top;     // bitmap offset from the pen, FreeType's convention
    int width, rows;   // bitmap size
    std::vector<unsigned char> coverage;
    int cellX = 0, cellY = 0;
};

int RoundedPixels(FT_Pos value26dot6) { return static_cast<int>((value26dot6 + 32) >> 6); }

int NextPowerOfTwo(int x)
{
    int p = 1;
    while (p < x)
        p *= 2;
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <font file> <pixel size> <output path without extension> <emboldening>\n",
                     argv[0]);
        return 2;
    }
    const int pixelSize = std::atoi(argv[2]);
    // Strokes thickened by this much (26.6 fixed point): the printer's
    // bilinear sampling lands between texels and would halve one-texel stems.
    const FT_Pos emboldening = std::atoi(argv[4]);
    const std::string output = argv[3];

    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        std::fprintf(stderr, "cannot open %s at %d pixels\n", argv[1], pixelSize);
        return 1;
    }
    const int ascender = RoundedPixels(face->size->metrics.ascender);
    const int descender = RoundedPixels(face->size->metrics.descender); // negative
    const int cellHeight = ascender - descender;

    std::vector<Glyph> glyphs;
    for (int code = FIRST_CHARACTER; code <= LAST_CHARACTER; ++code) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_TARGET_NORMAL) != 0 ||
            FT_Outline_Embolden(&face->glyph->outline, emboldening) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
            std::fprintf(stderr, "cannot render character %d\n", code);
            return 1;
        }
        const FT_GlyphSlot slot = face->glyph;
        Glyph g;
        g.code = code;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(slot->bitmap.width);
        // A glyph wider than its advance (an overhanging "f") gets a wider
        // cell rather than losing its ends: the quad shows only the cell.
        g.advance = std::max({1, RoundedPixels(slot->advance.x), g.width});
        g.rows = static_cast<int>(slot->bitmap.rows);
        for (int y = 0; y < g.rows; ++y) {
            const unsigned char* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
            g.coverage.insert(g.coverage.end(), row, row + g.width);
        }
        glyphs.push_back(std::move(g));
    }

    // Shelf packing in character order.
    int penX = 0, penY = 0;
    for (Glyph& g : glyphs) {
        if (penX + g.advance > PAGE_WIDTH) {
            penX = 0;
            penY += cellHeight + CELL_GAP;
        }
        g.cellX = penX;
        g.cellY = penY;
        penX += g.advance + CELL_GAP;
    }
    const int pageHeight = NextPowerOfTwo(penY + cellHeight);

    RgbaImage page(PAGE_WIDTH, pageHeight);
    // White everywhere, so filtered edges fade in alpha only.
    for (std::size_t i = 0; i < page.pixels.size(); i += 4)
        page.pixels[i] = page.pixels[i + 1] = page.pixels[i + 2] = 255;

    std::string metrics;
    for (const Glyph& g : glyphs) {
        // Keep the glyph inside its cell.
        int offsetX = g.left;
        if (offsetX + g.width > g.advance)
            offsetX = g.advance - g.width;
        offsetX = std::max(0, offsetX);
        const int offsetY = ascender - g.top;
        for (int y = 0; y < g.rows; ++y) {
            int cy = offsetY + y;
            if (cy < 0 || cy >= cellHeight)
                continue;
            for (int x = 0; x < g.width; ++x) {
                int cx = offsetX + x;
                if (cx < 0 || cx >= g.advance)
                    continue;
                page.At(g.cellX + cx, g.cellY + cy)[3] = g.coverage[static_cast<std::size_t>(y) * g.width + x];
            }
        }
        char line[64];
        std::snprintf(line, sizeof line, "%c = %d %d %d %d\n", g.code, g.cellX, g.cellY, g.advance, cellHeight);
        metrics += line;
    }

    FT_Done_Face(face);
    FT_Done_FreeType(library);

    if (!WriteTarga(output + ".TGA", page)) {
        std::fprintf(stderr, "cannot write %s.TGA\n", output.c_str());
        return 1;
    }
    std::FILE* file = std::fopen((output + ".FNT").c_str(), "wb");
    if (!file || std::fwrite(metrics.data(), 1, metrics.size(), file) != metrics.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write %s.FNT\n", output.c_str());
        return 1;
    }
    return 0;
}
