// The text printer: formatted strings drawn with a bitmap font as textured
// quads, two triangles per glyph, through one shared dynamic vertex buffer.
// Placement and size come from the process-wide textMatrix (callers set its
// scale, each print its translation), the colour from textColor. Text space:
// the pen starts at the top-left corner of the first line, x right, y up,
// and every glyph quad hangs one lineHeight below the pen.
#pragma once

#include "platform/d3d8.h"

#include <cstdint>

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
constexpr DWORD TEXT_VERTEX_FORMAT = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct TextVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(TextVertex) == 24, "the text vertex format is 24 bytes");

// One or two (double-buffered, alternating per lock) dynamic vertex buffers
// of a fixed capacity, refilled with a discard lock.
class CDynamicVertexBuffer {
public:
    explicit CDynamicVertexBuffer(bool doubleBuffered);
    virtual ~CDynamicVertexBuffer();
    CDynamicVertexBuffer(const CDynamicVertexBuffer&) = delete;
    CDynamicVertexBuffer& operator=(const CDynamicVertexBuffer&) = delete;

    virtual UINT VertexSize() const = 0;
    virtual DWORD VertexFormat() const = 0;

    // A vertex capacity of 0 means three vertices per triangle. Creation
    // failures leave the buffer missing, so later locks fail.
    void CreateBuffers(UINT triangles, UINT vertices);
    bool LockVertices(UINT vertexCount, void** data);
    bool LockTriangles(UINT triangleCount, void** data);
    // Clears the caller's pointer.
    void UnlockVertices(void** data);
    void BindStream();
    // 0 draws the whole capacity.
    void DrawTriangles(UINT triangleCount);
    // 0 draws the count given to the last LockTriangles.
    void UnlockAndDraw(void** data, UINT triangleCount);

    IDirect3DVertexBuffer8* bufferA = nullptr;
    IDirect3DVertexBuffer8* bufferB = nullptr; // only when double-buffered
    std::uint8_t locked = 0;
    std::uint8_t doubleBuffered;
    std::uint8_t currentIndex = 0; // 0 selects bufferA, 1 bufferB
    UINT triangleCapacity = 0;
    UINT vertexCapacity = 0;
    UINT byteLength = 0;
    UINT trianglesToDraw = 0;

private:
    IDirect3DVertexBuffer8* CurrentBuffer() const { return currentIndex == 0 ? bufferA : bufferB; }
};

class CTextVertexBuffer final : public CDynamicVertexBuffer {
public:
    CTextVertexBuffer() : CDynamicVertexBuffer(false) {}
    UINT VertexSize() const override { return sizeof(TextVertex); }
    DWORD VertexFormat() const override { return TEXT_VERTEX_FORMAT; }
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
