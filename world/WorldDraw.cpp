// One frame of the tank: through the camera the water, the goals and the
// creatures underway; in fixed screen places the hall of finishers, the text
// of the creature under the cursor and the head-up display; over them the
// statistics overlay when shown, and the badge of a paused run.
#include "world/World.h"

#include "engine/graphics/Device.h"
#include "creature/Ranking.h"
#include "engine/graphics/Draw2D.h"
#include "engine/graphics/MatrixOps.h"
#include "engine/graphics/Sprite.h"
#include "engine/services/BitmapFont.h"
#include "engine/services/FileFunctions.h"
#include "engine/services/TextPrinter.h"
#include "world/Controls.h"
#include "world/Scenery.h"
#include "world/StatisticsOverlay.h"

#include <cmath>

namespace {

constexpr D3DCOLOR GOAL_LABEL_COLOUR = 0xFF0000FFu;
constexpr D3DCOLOR INFO_COLOUR = 0xFFFFFF00u;
constexpr D3DCOLOR HUD_COLOUR = 0xFF404040u;
constexpr D3DCOLOR PROGRESS_COLOUR = 0xFF804040u;
constexpr std::uint8_t GOAL_BLINK_STEP = 4;
constexpr float GOAL_SCALE_PER_ENERGY = 5.0000002e-05f; // a full goal shows at half its image size
constexpr float HALL_LEFT = -0.45f;
constexpr float HALL_TOP = 0.4f;
constexpr float HALL_CELL = 0.1f;
constexpr float HALL_RIGHT_END = 0.55f; // a row is full when x reaches this
constexpr float HALL_BOTTOM = -0.35f;    // the hall is full when a row's centre would be below this
constexpr int HALL_TILE_ALPHA = 150;
constexpr float SMALL_TEXT = 0.5f;
constexpr const char* PROGRESS_DOTS = ".............";
constexpr int PROGRESS_DOT_COUNT = 13;
constexpr float PROGRESS_DOTS_DROP = 0.002f;
constexpr std::size_t LABEL_SIZE = 32;
constexpr std::uint32_t PERCENT = 100; // the whole; also shown when no generation is bred at all

D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

void SetTextScale(float s) { SetUniformScale2D(&textMatrix, s); }

} // namespace

void CWorld::Draw()
{
    if (!bitmaps) // built without a device: nothing to draw with
        return;
    BeginDraw2D();
    SetView(true, true);
    scenery->DrawWater();

    const float lineHeight = hudFont ? hudFont->lineHeight : 0.0f;
    for (std::size_t i = 0; i < goals.size(); ++i) {
        const GoalPoint& goal = goals[i];
        char label[LABEL_SIZE];
        if (i + 1 == goals.size()) {
            goalBlink = static_cast<std::uint8_t>(goalBlink + GOAL_BLINK_STEP);
            textColor = (GOAL_LABEL_COLOUR & 0xFFFF00FFu) | (static_cast<D3DCOLOR>(goalBlink) << 8);
            FormatBounded(label, sizeof label, "GOAL");
        } else {
            textColor = GOAL_LABEL_COLOUR;
            FormatBounded(label, sizeof label, "G%d", static_cast<int>(i));
        }
        D3DXMATRIX m = Translation(goal.x, goal.y, goal.z);
        SetUniformScale2D(&m, goal.store * GOAL_SCALE_PER_ENERGY);
        SetWorldTransform(m);
        goalSprite->Draw();
        const float w = MeasureText(hudFont, label);
        PrintText(hudFont, goal.x - w / 2.0f, goal.y + lineHeight / 2.0f, "%s", label);
    }

    for (CCreature& creature : creatures)
        if (!creature.finished)
            creature.Draw(creatureSprites, heldPhase);

    SetView(false, false);

    std::vector<CCreature>& ranked = hallRanking;
    ranked = creatures;
    SortByRank(ranked);
    D3DXMATRIX cell = Translation(HALL_LEFT, HALL_TOP, 0.0f);
    cellBkgSprite->SetSize(HALL_CELL, HALL_CELL);
    cellBkgSprite->blendMode = BLEND_ALPHA;
    for (int corner = 0; corner < SPRITE_CORNERS; ++corner)
        cellBkgSprite->SetCornerAlpha(corner, HALL_TILE_ALPHA);
    // As many tiles as fit (a large population has more finishers); the
    // others are counted.
    std::size_t finishers = 0, shown = 0;
    for (CCreature& finisher : ranked) {
        if (!finisher.finished)
            break;
        finishers += 1;
        if (cell._42 < HALL_BOTTOM)
            continue;
        shown += 1;
        finisher.ClearMemberCounters();
        SetWorldTransform(cell);
        cellBkgSprite->Draw();
        finisher.Draw(creatureSprites, heldPhase, &cell);
        cell._41 = cell._41 + HALL_CELL;
        if (cell._41 >= HALL_RIGHT_END) {
            cell._42 = cell._42 - HALL_CELL;
            cell._41 = HALL_LEFT;
        }
    }
    if (finishers > shown) {
        textColor = INFO_COLOUR;
        SetTextScale(SMALL_TEXT);
        PrintText(hudFont, HALL_LEFT - 0.5f * HALL_CELL, cell._42 + 0.25f * HALL_CELL, "and %u more finished",
                  static_cast<unsigned>(finishers - shown));
        SetTextScale(1.0f);
    }

    DrawCreatureInfo();

    const float y0 = lineHeight - 0.5f;
    const float halfLine = 0.5f * lineHeight;
    textColor = HUD_COLOUR;
    if (!playMode) {
        PrintText(hudFont, -0.5f, y0, "Preprocess..please wait: %d%%",
                  static_cast<int>(unattendedGenerations > 0 ? generation * PERCENT / unattendedGenerations
                                                             : PERCENT));
        PrintText(hudFont, -0.25f, y0 - PROGRESS_DOTS_DROP, "%s", PROGRESS_DOTS);
        textColor = PROGRESS_COLOUR;
        // The reciprocal first, as a constant of the generation length would be.
        const float stepFraction = 1.0f / static_cast<float>(parameters.stepsPerGeneration);
        const float f = static_cast<float>(step) * stepFraction;
        const int k = static_cast<int>(std::floor(static_cast<float>(PROGRESS_DOT_COUNT) * f));
        char dots[PROGRESS_DOT_COUNT + 1];
        FormatBounded(dots, sizeof dots, "%.*s", k, PROGRESS_DOTS);
        PrintText(hudFont, -0.25f, y0 - PROGRESS_DOTS_DROP, "%s", dots);
        textColor = HUD_COLOUR;
        SetTextScale(SMALL_TEXT);
        PrintText(hudFont, 0.0f, y0, "Esc to break preprocess");
        PrintText(hudFont, 0.25f, y0, "Page Up/Down Render Freq:%d", static_cast<int>(renderFrequency));
    } else {
        PrintText(hudFont, -0.25f, y0, "Play !!");
        SetTextScale(SMALL_TEXT);
        PrintText(hudFont, 0.0f, y0 + halfLine, "Rick click to grab");
        PrintText(hudFont, 0.0f, y0, "Ctrl + Click to set a goal");
        PrintText(hudFont, 0.25f, y0, "Esc to reset all positions");
    }
    PrintText(hudFont, 0.0f, y0 - halfLine, "Left Mouse button + Move/wheel to move/zoom");
    SetTextScale(1.0f);

    if (overlayShown && overlay)
        overlay->Draw(*this);
    // Over the overlay: the selected creature is what the user looks at.
    if (selectedIndex >= 0)
        DrawCreaturePanel();
    if (paused && overlay)
        overlay->DrawPausedBadge(*this);

    EndDraw2D();
}

void CWorld::DrawCreatureInfo()
{
    const CursorPosition cursor = ReadCursor();
    const float cx = cursor.x;
    const float cy = cursor.y;
    const int k = PickCreature(camera.ToWorld(cx, cy));
    if (k < 0)
        return;
    SetTextScale(SMALL_TEXT);
    const CCreature& creature = creatures[static_cast<std::size_t>(k)];
    if (creature.energy > 0.0f) {
        textColor = INFO_COLOUR;
        PrintText(hudFont, cx, cy, "Energy: %.2f\nWeight:%.2f", static_cast<double>(creature.energy),
                  static_cast<double>(creature.weight));
    } else {
        PrintText(hudFont, cx, cy, "Dead");
    }
    SetTextScale(1.0f);
}

void CWorld::SetView(bool withPan, bool withZoom) const
{
    D3DXVECTOR3 t{};
    if (withPan) {
        D3DXVECTOR3 scaled;
        D3DXVec3TransformNormal(&scaled, static_cast<const D3DXVECTOR3*>(&camera.pan),
                                static_cast<const D3DXMATRIX*>(&screenScaleMatrix));
        t.x = -scaled.x;
        t.y = -scaled.y;
        t.z = -scaled.z;
    }
    D3DXVECTOR3 s;
    s.x = withZoom ? camera.zoom : 1.0f;
    s.y = withZoom ? camera.zoom : 1.0f;
    s.z = 1.0f;
    const D3DXQUATERNION identity = {0.0f, 0.0f, 0.0f, 1.0f};
    D3DXMATRIX view;
    ComposeTransform(&view, &identity, &t, &s);
    if (IDirect3DDevice8* device = GetD3DDevice())
        device->SetTransform(D3DTS_VIEW, &view);
}
