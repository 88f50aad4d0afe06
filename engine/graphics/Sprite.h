// The engine's one drawable: a textured quad with a colour per corner,
// placed in screen units (x right, y up, ±0.5 at the back buffer's edges)
// before the caller's world transform, and drawn opaque, alpha blended or
// additive. Owners set the public fields, then SetWorldTransform and Draw.
#pragma once

#include "engine/graphics/RenderStateCache.h"
#include "platform/d3d8.h"

class CTexture;

constexpr int SPRITE_CORNERS = 4;
constexpr float SPRITE_DEPTH = 0.5f;
constexpr D3DCOLOR SPRITE_OPAQUE_WHITE = 0xFFFFFFFFu;

struct SpriteTexCoord {
    float u, v;
};

// Corners in vertex order: 0 right top, 1 right bottom, 2 left top, 3 left bottom.
class CSprite final {
public:
    // Shows the bitmap manager's placeholder and owns no texture.
    CSprite();
    // Shows the image name + ".TGA", obtained from the bitmap manager.
    explicit CSprite(const char* imageName);
    // Not virtual (the class is final): owners destroy sprites through their exact type.
    ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Requires the 2D drawing mode and a world transform for this sprite.
    virtual void Draw();

    void Init(CTexture* initialTexture);
    // With resize, the base size becomes the texture's size less one texel.
    void AttachTexture(CTexture* newTexture, bool resize);
    void CreateVertexBuffer(UINT vertices);
    // Scale for a quad of about width × height screen units.
    void SetSize(float width, float height);
    // Replaces the alpha byte of one corner's colour.
    void SetCornerAlpha(int corner, int alpha);

    CTexture* texture = nullptr;       // drawn; not owned
    CTexture* ownedTexture = nullptr;  // obtained by name; released through the bitmap manager
    IDirect3DVertexBuffer8* vertexBuffer = nullptr; // owned
    SpriteTexCoord uv[SPRITE_CORNERS] = {};
    float posX = 0.0f, posY = 0.0f;     // where the pivot goes, screen units
    float pivotX = 0.0f, pivotY = 0.0f; // from the image centre, unscaled screen units
    float scaleX = 1.0f, scaleY = 1.0f;
    D3DCOLOR colour[SPRITE_CORNERS] = {SPRITE_OPAQUE_WHITE, SPRITE_OPAQUE_WHITE, SPRITE_OPAQUE_WHITE,
                                       SPRITE_OPAQUE_WHITE};
    int blendMode = BLEND_OPAQUE;
    float baseWidth = 0.0f, baseHeight = 0.0f; // quad size at scale 1, screen units
};
