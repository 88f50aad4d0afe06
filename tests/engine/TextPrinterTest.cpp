#include "engine/graphics/BitmapManager.h"
#include "engine/graphics/Device.h"
#include "engine/graphics/Draw2D.h"
#include "engine/graphics/MatrixOps.h"
#include "engine/graphics/RenderStateCache.h"
#include "engine/graphics/Texture.h"
#include "engine/services/BitmapFont.h"
#include "engine/services/FontManager.h"
#include "engine/services/TextPrinter.h"
#include "platform/FileIO.h"
#include "tests/support/TargaFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT BUFFER_WIDTH = 16;
constexpr UINT BUFFER_HEIGHT = 8;
constexpr D3DCOLOR OPAQUE_WHITE = 0xFFFFFFFFu;

// A 16 × 8 back buffer and the 800 × 600 reference. Font "F" has small
// glyphs for checking vertices in text space; font "P" has one glyph, A, half
// the screen wide and half high, for checking pixels.
class TextPrinter : public testing::Test {
protected:
    void SetUp() override
    {
        dir.Enter();
        SetD3DDevice(&device);
        SetTextureReferenceSize(800, 600);
        bitmaps = new CBitmapResourceAddManager(BITMAP_MANAGER_CAPACITY);
        fonts = new CFontManager(FONT_MANAGER_CAPACITY);
        textColor = OPAQUE_WHITE;
        font = MakeFont("F", "A = 0 0 10 12\nB = 10 0 12 12\nG = 0 0 11 12\nO = 11 0 12 12\nL = 23 0 9 12\n");
        big = MakeFont("P", "A = 0 0 400 300\n");
        device.Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device.BeginScene();
        BeginDraw2D();
    }
    void TearDown() override
    {
        EndDraw2D();
        device.EndScene();
        delete fonts;
        delete bitmaps;
        SetD3DDevice(nullptr);
        SetTextureReferenceSize(1, 1);
        textColor = OPAQUE_WHITE;
    }

    // The glyph page is a white 32 × 16 image: glyphs take the text colour.
    CBitmapFont* MakeFont(const std::string& name, const std::string& metrics)
    {
        dir.Write(name + ".TGA", targa::Solid(32, 16, OPAQUE_WHITE));
        dir.Write(name + ".FNT", metrics);
        return fonts->Get(name.c_str());
    }

    const TexturedVertex* Vertices() const
    {
        return reinterpret_cast<const TexturedVertex*>(SharedTextVertexBuffer()->bufferA->Data());
    }
    UINT DrawnTriangles() const { return SharedTextVertexBuffer()->trianglesToDraw; }

    // '#' where a pixel is lit, '.' where it is black, row after row.
    std::string Coverage() const
    {
        std::string out;
        for (UINT y = 0; y < BUFFER_HEIGHT; ++y) {
            for (UINT x = 0; x < BUFFER_WIDTH; ++x)
                out += (device.BackBufferPixels()[y * BUFFER_WIDTH + x] & 0xFFFFFF) != 0 ? '#' : '.';
            out += '\n';
        }
        return out;
    }

    float Advance(char c) const { return font->glyphs[static_cast<unsigned char>(c)].advance; }

    TempFolder dir;
    IDirect3DDevice8 device{BUFFER_WIDTH, BUFFER_HEIGHT};
    CBitmapResourceAddManager* bitmaps = nullptr;
    CFontManager* fonts = nullptr;
    CBitmapFont* font = nullptr;
    CBitmapFont* big = nullptr;
};

void ExpectVertex(const TexturedVertex& v, float x, float y, float u, float tv, D3DCOLOR colour)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, 0.5f);
    EXPECT_EQ(v.u, u);
    EXPECT_EQ(v.v, tv);
    EXPECT_EQ(v.diffuse, colour);
}

TEST_F(TextPrinter, TwoGlyphsGiveTwoQuadsSideBySideBelowThePen)
{
    ASSERT_FLOAT_EQ(Advance('A'), 0.0125f);
    ASSERT_FLOAT_EQ(font->lineHeight, 0.02f);
    textColor = 0xFF102030;
    PrintText(font, 0.1f, 0.2f, "AB");
    ASSERT_EQ(DrawnTriangles(), 4u);

    const float a = Advance('A');
    const float r = a + Advance('B');
    const float b = -font->lineHeight;
    const TexturedVertex* v = Vertices();
    // A: texels 0 … 9 across, 0 … 11 down, of the 32 × 16 page.
    ExpectVertex(v[0], 0.0f, 0.0f, 0.0f, 0.0f, 0xFF102030);
    ExpectVertex(v[1], a, 0.0f, 9.0f / 32.0f, 0.0f, 0xFF102030);
    ExpectVertex(v[2], a, b, 9.0f / 32.0f, 11.0f / 16.0f, 0xFF102030);
    ExpectVertex(v[3], 0.0f, 0.0f, 0.0f, 0.0f, 0xFF102030);
    ExpectVertex(v[4], a, b, 9.0f / 32.0f, 11.0f / 16.0f, 0xFF102030);
    ExpectVertex(v[5], 0.0f, b, 0.0f, 11.0f / 16.0f, 0xFF102030);
    // B starts where A ends: texels 10 … 21.
    ExpectVertex(v[6], a, 0.0f, 10.0f / 32.0f, 0.0f, 0xFF102030);
    ExpectVertex(v[7], r, 0.0f, 21.0f / 32.0f, 0.0f, 0xFF102030);
    ExpectVertex(v[11], a, b, 10.0f / 32.0f, 11.0f / 16.0f, 0xFF102030);
    EXPECT_EQ(boundTextureCache[0], font->texture->d3dTexture);
}

TEST_F(TextPrinter, ControlBytesMoveThePenWithoutQuads)
{
    const float a = Advance('A');
    const float s = font->spaceWidth;
    const float l = font->lineHeight;
    struct Case {
        const char* text;
        std::vector<std::pair<float, float>> quadTopLefts;
    };
    const Case cases[] = {
        {"A\nB", {{0.0f, 0.0f}, {0.0f, -l}}},
        {"A\rB", {{0.0f, 0.0f}, {0.0f, 0.0f}}}, // overdraws on the same line
        {"A\tB", {{0.0f, 0.0f}, {a + 4.0f * s, 0.0f}}},
        {"A B", {{0.0f, 0.0f}, {a + s, 0.0f}}},
        {"A\n\nB", {{0.0f, 0.0f}, {0.0f, -l - l}}},
        // Bytes of 128 and above show code 0's empty record and take no room;
        // other low bytes are glyphs with their own (here empty) record.
        {"A\xC8" "B", {{0.0f, 0.0f}, {a, 0.0f}, {a, 0.0f}}},
        {"\x01" "A", {{0.0f, 0.0f}, {0.0f, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        PrintText(font, 0.0f, 0.0f, "%s", c.text);
        ASSERT_EQ(DrawnTriangles(), 2 * c.quadTopLefts.size());
        for (std::size_t q = 0; q < c.quadTopLefts.size(); ++q) {
            EXPECT_EQ(Vertices()[6 * q].x, c.quadTopLefts[q].first);
            EXPECT_EQ(Vertices()[6 * q].y, c.quadTopLefts[q].second);
        }
    }
    EXPECT_EQ(Vertices()[0].u, 0.0f);
    EXPECT_EQ(Vertices()[1].x, 0.0f); // the low byte's quad has no width
}

TEST_F(TextPrinter, TextWithoutGlyphsDrawsNothing)
{
    CBitmapFont* empty = MakeFont("E", "not a metrics line\n");
    textColor = OPAQUE_WHITE;
    PrintText(big, -0.5f, 0.5f, "   ");
    PrintText(big, -0.5f, 0.5f, "\n \n\t\r");
    const char* nothing = "";
    PrintText(big, -0.5f, 0.5f, nothing);
    PrintText(big, -0.5f, 0.5f, nullptr);
    PrintText(empty, -0.5f, 0.5f, "AAAA");
    DrawString(big, nullptr);
    DrawString(nullptr, "A");
    EXPECT_EQ(Coverage(), "................\n................\n................\n................\n"
                              "................\n................\n................\n................\n");
}

TEST_F(TextPrinter, ScaleShrinksGlyphsAndLineSpacing)
{
    textColor = 0xFFFF0000;
    PrintText(big, -0.5f, 0.5f, "A\nA");
    EXPECT_EQ(Coverage(), "########........\n########........\n########........\n########........\n"
                          "########........\n########........\n########........\n########........\n");

    device.Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    SetUniformScale2D(&textMatrix, 0.5f);
    PrintText(big, 0.0f, 0.5f, "A\nA");
    EXPECT_EQ(Coverage(), "........####....\n........####....\n........####....\n........####....\n"
                          "................\n................\n................\n................\n");
    EXPECT_EQ(device.BackBufferPixels()[8] & 0xFFFFFF, 0xFF0000u);
}

TEST_F(TextPrinter, TextColourTintsAndItsAlphaFades)
{
    textColor = 0x80FF0000;
    PrintText(big, -0.5f, 0.5f, "A");
    EXPECT_EQ(device.BackBufferPixels()[0] & 0xFFFFFF, 0x800000u);
}

TEST_F(TextPrinter, EachPrintStartsAtItsOwnPosition)
{
    PrintText(font, 0.1f, 0.2f, "A");
    PrintText(font, -0.25f, -0.125f, "B");
    EXPECT_EQ(textMatrix._41, -0.25f);
    EXPECT_EQ(textMatrix._42, -0.125f);
    EXPECT_EQ(Vertices()[0].x, 0.0f);
    D3DMATRIX world;
    device.GetTransform(D3DTS_WORLD, &world);
    EXPECT_EQ(world._41, -0.25f * BUFFER_WIDTH);
    EXPECT_EQ(world._42, -0.125f * BUFFER_HEIGHT);
}

TEST_F(TextPrinter, LongTextIsCutTo256Characters)
{
    const std::string text(300, 'A');
    PrintText(font, 0.0f, 0.0f, "%s", text.c_str());
    ASSERT_EQ(DrawnTriangles(), 2u * TEXT_MAX_CHARACTERS);
    EXPECT_NEAR(Vertices()[6 * 255 + 1].x, 256.0f * Advance('A'), 1e-4f);

    // DrawString alone cuts too.
    DrawString(font, text.c_str());
    EXPECT_EQ(DrawnTriangles(), 2u * TEXT_MAX_CHARACTERS);
}

TEST_F(TextPrinter, BlendStatesAreRestoredOnEveryPath)
{
    SetRenderStateCached(D3DRS_ALPHABLENDENABLE, FALSE);
    SetRenderStateCached(D3DRS_SRCBLEND, D3DBLEND_ONE);
    SetRenderStateCached(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    auto expectRestored = [&] {
        DWORD value = 0;
        EXPECT_EQ(renderStateCache[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(FALSE));
        EXPECT_EQ(renderStateCache[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
        EXPECT_EQ(renderStateCache[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ZERO));
        device.GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
        EXPECT_EQ(value, static_cast<DWORD>(FALSE));
        device.GetRenderState(D3DRS_SRCBLEND, &value);
        EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_ONE));
        device.GetRenderState(D3DRS_DESTBLEND, &value);
        EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_ZERO));
    };
    PrintText(font, 0.0f, 0.0f, "AB");
    expectRestored();
    PrintText(font, 0.0f, 0.0f, "  ");
    expectRestored();

    // A buffer that cannot be locked draws nothing and still restores.
    device.Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    void* held = nullptr;
    ASSERT_TRUE(SharedTextVertexBuffer()->LockVertices(3, &held));
    PrintText(big, -0.5f, 0.5f, "A");
    expectRestored();
    SharedTextVertexBuffer()->UnlockVertices(&held);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(Coverage().find('#'), std::string::npos);
}

TEST_F(TextPrinter, MeasureTextGivesTheWidestLine)
{
    EXPECT_EQ(MeasureText(font, "GOAL"), Advance('G') + Advance('O') + Advance('A') + Advance('L'));
    EXPECT_EQ(MeasureText(font, "A\nABB"), Advance('A') + Advance('B') + Advance('B'));
    EXPECT_EQ(MeasureText(font, "AB\nA"), Advance('A') + Advance('B'));
    EXPECT_EQ(MeasureText(font, "AB\rA"), Advance('A') + Advance('B'));
    EXPECT_EQ(MeasureText(font, "A B"), Advance('A') + font->spaceWidth + Advance('B'));
    EXPECT_EQ(MeasureText(font, "\t"), 4.0f * font->spaceWidth);
    EXPECT_EQ(MeasureText(font, "\xC8\xC8"), 0.0f);
    EXPECT_EQ(MeasureText(font, std::string(300, 'A').c_str()), MeasureText(font, std::string(256, 'A').c_str()));

    SetUniformScale2D(&textMatrix, 0.5f);
    EXPECT_EQ(MeasureText(font, "GOAL"), Advance('G') + Advance('O') + Advance('A') + Advance('L'));

    CBitmapFont* empty = MakeFont("E", "");
    EXPECT_EQ(MeasureText(empty, "GOAL"), 0.0f);
    EXPECT_EQ(MeasureText(font, ""), 0.0f);
    EXPECT_EQ(MeasureText(font, nullptr), 0.0f);
}

// -- The dynamic vertex buffer ---------------------------------------------

class DoubleTextBuffer final : public CDynamicVertexBuffer {
public:
    DoubleTextBuffer() : CDynamicVertexBuffer(true) {}
    UINT VertexSize() const override { return sizeof(TexturedVertex); }
    DWORD VertexFormat() const override { return TEXTURED_VERTEX_FORMAT; }
};

TEST(DynamicVertexBuffer, LocksWithinCapacityOnceAtATime)
{
    IDirect3DDevice8 device(4, 4);
    SetD3DDevice(&device);
    {
        CTextVertexBuffer buffer;
        buffer.CreateBuffers(2, 0);
        EXPECT_EQ(buffer.vertexCapacity, 6u);
        EXPECT_EQ(buffer.byteLength, 144u);
        ASSERT_NE(buffer.bufferA, nullptr);
        EXPECT_EQ(buffer.bufferB, nullptr);

        void* data = nullptr;
        EXPECT_FALSE(buffer.LockTriangles(3, &data));
        EXPECT_FALSE(buffer.LockTriangles(0x55555556u, &data)); // three times it wraps to 2
        EXPECT_FALSE(buffer.LockVertices(7, &data));
        ASSERT_TRUE(buffer.LockTriangles(2, &data));
        EXPECT_NE(data, nullptr);
        EXPECT_EQ(buffer.trianglesToDraw, 2u);
        void* again = nullptr;
        EXPECT_FALSE(buffer.LockVertices(1, &again));
        buffer.UnlockVertices(&data);
        EXPECT_EQ(data, nullptr);
        EXPECT_TRUE(buffer.LockVertices(6, &data));
        EXPECT_EQ(buffer.trianglesToDraw, 0u);
        buffer.UnlockVertices(&data);

        CTextVertexBuffer sized;
        sized.CreateBuffers(4, 20);
        EXPECT_EQ(sized.vertexCapacity, 20u);
        EXPECT_EQ(sized.byteLength, 480u);
    }
    {
        DoubleTextBuffer buffer;
        buffer.CreateBuffers(1, 0);
        ASSERT_NE(buffer.bufferB, nullptr);
        void* first = nullptr;
        void* second = nullptr;
        ASSERT_TRUE(buffer.LockTriangles(1, &first));
        EXPECT_EQ(buffer.currentIndex, 1);
        EXPECT_EQ(first, buffer.bufferB->Data());
        buffer.UnlockVertices(&first);
        ASSERT_TRUE(buffer.LockTriangles(1, &second));
        EXPECT_EQ(buffer.currentIndex, 0);
        EXPECT_EQ(second, buffer.bufferA->Data());
        buffer.UnlockVertices(&second);
    }
    SetD3DDevice(nullptr);
    {
        // Without a device no buffer exists and every lock fails.
        CTextVertexBuffer buffer;
        buffer.CreateBuffers(2, 0);
        void* data = nullptr;
        EXPECT_FALSE(buffer.LockTriangles(1, &data));
    }
}

} // namespace
