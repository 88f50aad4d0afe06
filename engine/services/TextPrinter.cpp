#include "engine/services/TextPrinter.h"

#include "engine/graphics/Draw2D.h"
#include "engine/graphics/RenderStateCache.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "engine/services/BitmapFont.h"
#include "platform/d3dx8.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

D3DMATRIX textMatrix = {};
D3DCOLOR textColor = 0xFFFFFFFFu;

namespace {

// The one buffer every print refills; exists while the font manager does.
std::unique_ptr<CTextVertexBuffer> textVertexBuffer;

constexpr unsigned char TEXT_TAB = 9;
constexpr unsigned char TEXT_LINE_FEED = 10;
constexpr unsigned char TEXT_CARRIAGE_RETURN = 13;
constexpr unsigned char TEXT_SPACE = 32;

// Moves the pen for a control byte; false for a glyph byte.
bool ApplyControlByte(const CBitmapFont& font, unsigned char c, float* penX, float* penY)
{
    switch (c) {
    case TEXT_TAB:
        *penX = *penX + static_cast<float>(TEXT_TAB_SPACES) * font.spaceWidth;
        return true;
    case TEXT_LINE_FEED:
        *penY = *penY - font.lineHeight;
        *penX = 0.0f;
        return true;
    case TEXT_CARRIAGE_RETURN:
        *penX = 0.0f;
        return true;
    case TEXT_SPACE:
        *penX = *penX + font.spaceWidth;
        return true;
    default:
        return false;
    }
}

// Bytes 128 … 255 take the record of code 0, which no metrics file defines.
const GlyphInfo& GlyphOf(const CBitmapFont& font, unsigned char c)
{
    return font.glyphs[c < FONT_GLYPH_COUNT ? c : 0];
}

} // namespace

void InitTextPrinter()
{
    textVertexBuffer = std::make_unique<CTextVertexBuffer>();
    textVertexBuffer->CreateBuffers(TEXT_BUFFER_TRIANGLES, 0);
    textMatrix = IdentityMatrix();
}

void ShutdownTextPrinter() { textVertexBuffer.reset(); }

CTextVertexBuffer* SharedTextVertexBuffer() { return textVertexBuffer.get(); }

void PrintText(CBitmapFont* font, float x, float y, const char* format, ...)
{
    textMatrix._41 = x;
    textMatrix._42 = y;
    textMatrix._43 = 0.0f;

    char buffer[TEXT_FORMAT_BUFFER];
    buffer[0] = '\0';
    if (format != nullptr) {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(buffer, TEXT_MAX_CHARACTERS + 1, format, arguments);
        va_end(arguments);
    }
    buffer[TEXT_MAX_CHARACTERS] = '\0';
    DrawString(font, buffer);
}

void DrawString(CBitmapFont* font, const char* text)
{
    // A font made without a bitmap manager has no glyph page to draw from.
    if (text == nullptr || font == nullptr || font->lineHeight == 0.0f || font->texture == nullptr)
        return;
    const std::size_t n = strnlen(text, TEXT_MAX_CHARACTERS);
    if (n == 0)
        return;

    SetWorldTransform(textMatrix);

    const CBlendModeScope blend(BLEND_ALPHA);

    void* locked = nullptr;
    if (textVertexBuffer != nullptr &&
        textVertexBuffer->LockTriangles(static_cast<UINT>(TEXT_TRIANGLES_PER_GLYPH * n), &locked)) {
        TexturedVertex* vertex = static_cast<TexturedVertex*>(locked);
        const float texW = static_cast<float>(font->texture->width);
        const float texH = static_cast<float>(font->texture->height);
        float penX = 0.0f;
        float penY = 0.0f;
        UINT glyphCount = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (ApplyControlByte(*font, c, &penX, &penY))
                continue;
            const GlyphInfo& g = GlyphOf(*font, c);
            const float r = penX + g.advance;
            const float b = penY - font->lineHeight;
            const float uL = static_cast<float>(g.x) / texW;
            const float uR = static_cast<float>(static_cast<long long>(g.x) + g.extentX) / texW;
            const float vT = static_cast<float>(g.y) / texH;
            const float vB = static_cast<float>(static_cast<long long>(g.y) + g.extentY) / texH;
            vertex[0] = {penX, penY, TEXT_DEPTH, textColor, uL, vT};
            vertex[1] = {r, penY, TEXT_DEPTH, textColor, uR, vT};
            vertex[2] = {r, b, TEXT_DEPTH, textColor, uR, vB};
            vertex[3] = {penX, penY, TEXT_DEPTH, textColor, uL, vT};
            vertex[4] = {r, b, TEXT_DEPTH, textColor, uR, vB};
            vertex[5] = {penX, b, TEXT_DEPTH, textColor, uL, vB};
            vertex += TEXT_VERTICES_PER_GLYPH;
            penX = penX + g.advance;
            ++glyphCount;
        }
        BindTextureCached(0, font->texture->d3dTexture);
        if (glyphCount == 0)
            textVertexBuffer->UnlockVertices(&locked);
        else
            textVertexBuffer->UnlockAndDraw(&locked, TEXT_TRIANGLES_PER_GLYPH * glyphCount);
    }
}

float MeasureText(const CBitmapFont* font, const char* text)
{
    if (text == nullptr || font == nullptr || font->lineHeight == 0.0f)
        return 0.0f;
    float penX = 0.0f;
    float penY = 0.0f;
    float width = 0.0f;
    for (int i = 0; i < TEXT_MAX_CHARACTERS && text[i] != '\0'; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!ApplyControlByte(*font, c, &penX, &penY))
            penX = penX + GlyphOf(*font, c).advance;
        if (penX > width)
            width = penX;
    }
    return width;
}
