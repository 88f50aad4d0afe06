// The text printer: formatted strings drawn with a bitmap font as textured
// quads, two triangles per glyph, through one shared dynamic vertex buffer.
// Placement and size come from the process-wide textMatrix (callers set its
// scale, each print its translation), the colour from textColor. Text space:
// the pen starts at the top-left corner of the first line, x right, y up,
// and every glyph quad hangs one lineHeight below the pen.
#pragma once

#include "engine/graphics/DynamicVertexBuffer.h"
#include "platform/d3d8.h"

class CBitmapFont;

// Longest text printed; longer output is cut.
constexpr int TEXT_MAX_CHARACTERS = 256;
constexpr int TEXT_FORMAT_BUFFER = 260;
// Glyph quads: two triangles, six vertices each.
constexpr int TEXT_TRIANGLES_PER_GLYPH = 2;
constexpr int TEXT_VERTICES_PER_GLYPH = 6;
constexpr int TEXT_BUFFER_TRIANGLES = TEXT_MAX_CHARACTERS * TEXT_TRIANGLES_PER_GLYPH;
constexpr float TEXT_DEPTH = 0.5f;
constexpr int TEXT_TAB_SPACES = 4;

class CTextVertexBuffer final : public CDynamicVertexBuffer {
public:
    CTextVertexBuffer() : CDynamicVertexBuffer(false) {}
    UINT VertexSize() const override { return sizeof(TexturedVertex); }
    DWORD VertexFormat() const override { return TEXTURED_VERTEX_FORMAT; }
};

// Placement of printed text in screen units: the upper 2 × 2 block is the
// callers' scale, the translation row the position of the current print.
extern D3DMATRIX textMatrix;
// Colour of every glyph vertex; opaque white at program start.
extern D3DCOLOR textColor;

// Set up and torn down with the font manager: the shared vertex buffer and
// an identity textMatrix.
void InitTextPrinter();
void ShutdownTextPrinter();
// The shared vertex buffer while the printer is set up, else null.
CTextVertexBuffer* SharedTextVertexBuffer();

// Prints the formatted text (a null format prints nothing) with its first
// line's top-left corner at (x, y). Needs the 2D drawing mode.
void PrintText(CBitmapFont* font, float x, float y, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Lays out and draws text at textMatrix.
void DrawString(CBitmapFont* font, const char* text);
// Width in text space (before textMatrix) of the widest line of text.
float MeasureText(const CBitmapFont* font, const char* text);
