#include "app/Notice.h"

#include "engine/graphics/Draw2D.h"
#include "engine/graphics/MatrixOps.h"
#include "engine/graphics/PanelSprite.h"
#include "engine/graphics/Sprite.h"
#include "engine/services/BitmapFont.h"
#include "engine/services/TextPrinter.h"
#include "world/StatisticsOverlay.h"

namespace {

constexpr const char* PANEL_TEXTURE_NAME = "NoticePanelWhite";
constexpr float FULL_SIZE = 1.0f;
// Screen units: centred, above the head-up display's lines at the bottom.
constexpr float PANEL_BOTTOM = -0.5f;
constexpr float LINES_BELOW = 2.2f; // the head-up display's lines and a gap
constexpr float PADDING_X = 0.015f;
constexpr float PADDING_LINES = 0.4f; // above and below the line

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
        panel = MakePanelSprite(PANEL_TEXTURE_NAME);
    BeginDraw2D();
    const D3DMATRIX textScale = textMatrix;
    const D3DCOLOR textColour = textColor;
    const float lineHeight = font->lineHeight;
    const float width = MeasureText(font, text.c_str());
    const float bottom = PANEL_BOTTOM + LINES_BELOW * lineHeight;
    const float top = bottom + (1.0f + 2.0f * PADDING_LINES) * lineHeight;
    const float halfWidth = 0.5f * width + PADDING_X;
    FillPanelRect(*panel, -halfWidth, bottom, halfWidth, top, OVERLAY_PANEL_COLOUR);
    SetUniformScale2D(&textMatrix, FULL_SIZE);
    textColor = OVERLAY_TEXT_COLOUR;
    PrintText(font, -0.5f * width, top - PADDING_LINES * lineHeight, "%s", text.c_str());
    textMatrix = textScale;
    textColor = textColour;
    EndDraw2D();
}
