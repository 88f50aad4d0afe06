#include "app/Notice.h"

#include "engine/graphics/BitmapManager.h"
#include "engine/graphics/Draw2D.h"
#include "engine/graphics/MatrixOps.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "engine/services/BitmapFont.h"
#include "engine/services/TextPrinter.h"
#include "platform/d3dx8.h"

namespace {

constexpr const char* PANEL_TEXTURE_NAME = "NoticePanelWhite";
constexpr int PANEL_TEXTURE_SIDE = 8;
constexpr DWORD WHITE = 0xFFFFFFFFu;
// The statistics overlay's colours.
constexpr D3DCOLOR PANEL_COLOUR = 0xC0101820u; // dark, translucent
constexpr D3DCOLOR TEXT_COLOUR = 0xFFFFFFFFu;
constexpr float FULL_SIZE = 1.0f;
// Screen units: centred, above the head-up display's lines at the bottom.
constexpr float PANEL_BOTTOM = -0.5f;
constexpr float LINES_BELOW = 2.2f; // the head-up display's lines and a gap
constexpr float PADDING_X = 0.015f;
constexpr float PADDING_LINES = 0.4f; // above and below the line

CSprite* MakePanel()
{
    CTexture* texture =
        currentBitmapManager
            ? currentBitmapManager->AddBitmap(PANEL_TEXTURE_NAME, D3DFMT_A8R8G8B8, PANEL_TEXTURE_SIDE, PANEL_TEXTURE_SIDE)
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

} // namespace

CNotice::~CNotice() { delete panel; }

void CNotice::Show(const std::string& shown, long long turn)
{
    text = shown;
    shownAfterTurn = turn;
    shownUntil = std::chrono::steady_clock::now() + NOTICE_TIME;
}

bool CNotice::Shown(long long turn) const
{
    if (text.empty())
        return false;
    return countTurns ? turn > shownAfterTurn && turn - shownAfterTurn <= NOTICE_TURNS
                      : std::chrono::steady_clock::now() < shownUntil;
}

void CNotice::Draw(CBitmapFont* font, long long turn)
{
    if (!font || !Shown(turn))
        return;
    if (!panel)
        panel = MakePanel();
    BeginDraw2D();
    const D3DMATRIX textScale = textMatrix;
    const D3DCOLOR textColour = textColor;
    const float lineHeight = font->lineHeight;
    const float width = MeasureText(font, text.c_str());
    const float bottom = PANEL_BOTTOM + LINES_BELOW * lineHeight;
    const float top = bottom + (1.0f + 2.0f * PADDING_LINES) * lineHeight;
    if (panel->baseWidth > 0.0f && panel->baseHeight > 0.0f) {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        SetWorldTransform(identity);
        panel->posX = 0.0f;
        panel->posY = (bottom + top) * 0.5f;
        panel->scaleX = (width + 2.0f * PADDING_X) / panel->baseWidth;
        panel->scaleY = (top - bottom) / panel->baseHeight;
        for (D3DCOLOR& corner : panel->colour)
            corner = PANEL_COLOUR;
        panel->Draw();
    }
    SetUniformScale2D(&textMatrix, FULL_SIZE);
    textColor = TEXT_COLOUR;
    PrintText(font, -0.5f * width, top - PADDING_LINES * lineHeight, "%s", text.c_str());
    textMatrix = textScale;
    textColor = textColour;
    EndDraw2D();
}
