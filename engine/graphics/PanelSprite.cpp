#include "engine/graphics/PanelSprite.h"

#include "engine/graphics/BitmapManager.h"
#include "engine/graphics/Draw2D.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "platform/d3dx8.h"

namespace {

constexpr int PANEL_TEXTURE_SIDE = 8; // texels
constexpr DWORD WHITE = 0xFFFFFFFFu;

} // namespace

CSprite* MakePanelSprite(const char* textureName)
{
    CTexture* texture = currentBitmapManager ? currentBitmapManager->AddBitmap(textureName, D3DFMT_A8R8G8B8,
                                                                               PANEL_TEXTURE_SIDE, PANEL_TEXTURE_SIDE)
                                             : nullptr;
    if (texture && texture->Lock(true, false)) {
        for (UINT y = 0; y < texture->levelDesc.Height; ++y)
            for (UINT x = 0; x < texture->levelDesc.Width; ++x)
                texture->SetPixel(static_cast<int>(x), static_cast<int>(y), WHITE);
        texture->Unlock();
    }
    CSprite* panel = new CSprite();
    if (texture) {
        panel->AttachTexture(texture, true);
        panel->ownedTexture = texture;
    }
    panel->blendMode = BLEND_ALPHA;
    return panel;
}

void FillPanelRect(CSprite& sprite, float left, float bottom, float right, float top, D3DCOLOR colour)
{
    if (sprite.baseWidth <= 0.0f || sprite.baseHeight <= 0.0f)
        return;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    SetWorldTransform(identity);
    sprite.posX = (left + right) * 0.5f;
    sprite.posY = (bottom + top) * 0.5f;
    sprite.scaleX = (right - left) / sprite.baseWidth;
    sprite.scaleY = (top - bottom) / sprite.baseHeight;
    for (D3DCOLOR& corner : sprite.colour)
        corner = colour;
    sprite.Draw();
}
