#include "engine/graphics/Sprite.h"

#include "engine/graphics/BitmapManager.h"
#include "engine/graphics/Device.h"
#include "engine/graphics/RenderStateCache.h"
#include "engine/graphics/Texture.h"

namespace {

constexpr SpriteTexCoord WHOLE_IMAGE_UV[SPRITE_CORNERS] = {{1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}};
constexpr UINT SPRITE_TRIANGLES = 2;
constexpr D3DCOLOR ALPHA_MASK = 0xFF000000u;
constexpr int ALPHA_SHIFT = 24;
constexpr int BYTE_MASK = 0xFF;

} // namespace

CSprite::CSprite()
{
    Init(nullptr);
}

CSprite::CSprite(const char* imageName)
{
    CTexture* named = currentBitmapManager != nullptr
                          ? currentBitmapManager->AddBitmap(imageName, BITMAP_FROM_FILE_FORMAT, BITMAP_FROM_FILE_SIDE,
                                                            BITMAP_FROM_FILE_SIDE)
                          : nullptr;
    Init(named);
    ownedTexture = named;
}

CSprite::~CSprite()
{
    if (vertexBuffer != nullptr)
        vertexBuffer->Release();
    if (ownedTexture != nullptr && currentBitmapManager != nullptr)
        currentBitmapManager->Release(ownedTexture);
}

void CSprite::Init(CTexture* initialTexture)
{
    ownedTexture = nullptr;
    if (initialTexture == nullptr && currentBitmapManager != nullptr)
        initialTexture = currentBitmapManager->placeholder;
    AttachTexture(initialTexture, true);
    CreateVertexBuffer(SPRITE_CORNERS);
    for (int i = 0; i < SPRITE_CORNERS; ++i)
        uv[i] = WHOLE_IMAGE_UV[i];
    scaleX = 1.0f;
    scaleY = 1.0f;
    blendMode = BLEND_OPAQUE;
}

void CSprite::AttachTexture(CTexture* newTexture, bool resize)
{
    texture = newTexture;
    if (resize && texture != nullptr) {
        baseWidth = texture->normWidth - refWidthInv;
        baseHeight = texture->normHeight - refHeightInv;
    }
}

void CSprite::CreateVertexBuffer(UINT vertices)
{
    if (vertexBuffer != nullptr) {
        vertexBuffer->Release();
        vertexBuffer = nullptr;
    }
    IDirect3DDevice8* device = GetD3DDevice();
    if (device == nullptr)
        return;
    if (FAILED(device->CreateVertexBuffer(vertices * sizeof(TexturedVertex), 0, TEXTURED_VERTEX_FORMAT, D3DPOOL_DEFAULT,
                                          &vertexBuffer)))
        vertexBuffer = nullptr;
}

void CSprite::SetSize(float width, float height)
{
    if (texture == nullptr)
        return;
    scaleX = width / texture->normWidth;
    scaleY = height / texture->normHeight;
}

void CSprite::SetCornerAlpha(int corner, int alpha)
{
    if (corner < 0 || corner >= SPRITE_CORNERS)
        return;
    colour[corner] = (colour[corner] & ~ALPHA_MASK) | (static_cast<D3DCOLOR>(alpha & BYTE_MASK) << ALPHA_SHIFT);
}

void CSprite::Draw()
{
    IDirect3DDevice8* device = GetD3DDevice();
    if (texture == nullptr || vertexBuffer == nullptr || device == nullptr)
        return;

    const CBlendModeScope blend(blendMode);

    device->SetStreamSource(0, vertexBuffer, sizeof(TexturedVertex));
    device->SetVertexShader(TEXTURED_VERTEX_FORMAT);
    BindTextureCached(0, texture->d3dTexture);

    BYTE* data = nullptr;
    if (SUCCEEDED(vertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD)) && data != nullptr) {
        TexturedVertex* vertices = reinterpret_cast<TexturedVertex*>(data);
        for (int i = 0; i < SPRITE_CORNERS; ++i)
            vertices[i].diffuse = colour[i];

        const float centreX = posX - pivotX * scaleX;
        const float centreY = posY - pivotY * scaleY;
        const float halfWidth = (scaleX * baseWidth) * 0.5f;
        const float halfHeight = (scaleY * baseHeight) * 0.5f;
        const float left = centreX - halfWidth;
        const float right = centreX + halfWidth;
        const float top = centreY + halfHeight;
        const float bottom = centreY - halfHeight;

        const float cornerX[SPRITE_CORNERS] = {right, right, left, left};
        const float cornerY[SPRITE_CORNERS] = {top, bottom, top, bottom};
        for (int i = 0; i < SPRITE_CORNERS; ++i) {
            vertices[i].x = cornerX[i];
            vertices[i].y = cornerY[i];
            vertices[i].z = SPRITE_DEPTH;
            vertices[i].u = uv[i].u;
            vertices[i].v = uv[i].v;
        }
        vertexBuffer->Unlock();
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, SPRITE_TRIANGLES);
    }
}
