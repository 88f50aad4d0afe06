// The creature panel: a creature selected with the middle button or Tab, which
// the view follows (as it follows the one --follow names while none is
// selected), and its panel: the genome as a picture (the body with each fin
// at its angle, its length by its power), its id and parents, size, weight,
// energy, fins and firings, and its rank and finish time once it finished.
// Nothing selected or followed, nothing of this happens.
#include "world/World.h"

#include "creature/CreatureId.h"
#include "engine/graphics/Draw2D.h"
#include "engine/graphics/MatrixOps.h"
#include "engine/graphics/Sprite.h"
#include "engine/services/BitmapFont.h"
#include "engine/services/FileFunctions.h"
#include "engine/services/TextPrinter.h"
#include "world/Controls.h"

#include <string>

namespace {

// The panel in screen units (−0.5 … 0.5 across the back buffer), top right.
constexpr float PANEL_LEFT = 0.2f;
constexpr float PANEL_TOP = 0.45f;
constexpr float PANEL_WIDTH = 0.29f;
constexpr float PANEL_HEIGHT = 0.7f;
constexpr int PANEL_ALPHA = 200;
constexpr float PICTURE_SCALE = 2.0f;  // the genome's picture, twice the tank's creatures
constexpr float PICTURE_DROP = 0.12f;  // its centre below the panel's top
constexpr float TEXT_SCALE = 0.5f;
constexpr float TEXT_INDENT = 0.03f; // from the panel's left, past its rim
constexpr D3DCOLOR PANEL_TEXT_COLOUR = 0xFFFFFF00u;
constexpr std::size_t ANCESTOR_LINES = 6; // the nearest; the panel says how many more
constexpr float ANCESTORS_LINE = 6.0f;     // their list starts below id, parents, size, energy, fins and rank

std::string ParentsText(const CCreature& c)
{
    if (!c.parents[0].Known())
        return "parents: none known";
    return "parents: " + CreatureIdText(c.parents[0]) + ", " + CreatureIdText(c.parents[1]);
}

} // namespace

void CWorld::StepSelection(const WorldControls& controls)
{
    if (controls.middleClicked)
        selectedIndex = PickCreature(camera.ToWorld(controls.cursor.x, controls.cursor.y));
    if (controls.keys[Control::SELECT_NEXT] && !creatures.empty())
        selectedIndex = (selectedIndex + 1) % static_cast<std::int32_t>(creatures.size());
    const std::int32_t count = static_cast<std::int32_t>(creatures.size());
    if (controls.keys[Control::RESET_VIEW] || selectedIndex >= count)
        selectedIndex = -1;
    if (controls.keys[Control::RESET_VIEW] || followedIndex >= count)
        followedIndex = -1;
    CentreOnViewedCreature();
}

void CWorld::Follow(std::int32_t index)
{
    followedIndex = index;
    camera.zoom = FOLLOW_ZOOM;
    CentreOnViewedCreature();
}

void CWorld::CentreOnViewedCreature()
{
    const std::int32_t viewed = selectedIndex >= 0 ? selectedIndex : followedIndex;
    if (viewed < 0 || viewed >= static_cast<std::int32_t>(creatures.size()))
        return;
    const CCreature& creature = creatures[static_cast<std::size_t>(viewed)];
    camera.CentreOn(creature.transform._41, creature.transform._42);
}

void CWorld::DrawCreaturePanel()
{
    const CCreature& c = creatures[static_cast<std::size_t>(selectedIndex)];
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, PANEL_LEFT + 0.5f * PANEL_WIDTH, PANEL_TOP - 0.5f * PANEL_HEIGHT, 0.0f);
    SetWorldTransform(m);
    cellBkgSprite->SetSize(PANEL_WIDTH, PANEL_HEIGHT);
    cellBkgSprite->blendMode = BLEND_ALPHA;
    for (int corner = 0; corner < SPRITE_CORNERS; ++corner)
        cellBkgSprite->SetCornerAlpha(corner, PANEL_ALPHA);
    cellBkgSprite->Draw();

    // The genome at rest, as it would be born.
    CCreature picture = c;
    picture.held = false;
    picture.ClearMemberCounters();
    D3DXMATRIX place;
    D3DXMatrixScaling(&place, PICTURE_SCALE, PICTURE_SCALE, 1.0f);
    place._41 = PANEL_LEFT + 0.5f * PANEL_WIDTH;
    place._42 = PANEL_TOP - PICTURE_DROP;
    float phase = heldPhase; // the picture never wiggles, and nothing of the world's drawing advances
    picture.Draw(creatureSprites, phase, &place);

    std::uint32_t firings = 0;
    for (const CFin& fin : c.members)
        firings += fin.fireCount;
    std::string text = "id " + (c.id.Known() ? CreatureIdText(c.id) : std::string("unknown")) + "\n" +
                       ParentsText(c) + "\n";
    char line[96];
    FormatBounded(line, sizeof line, "size %.3f  weight %.3f\nenergy %.0f\nfins %u  firings %u\n",
                  static_cast<double>(c.size), static_cast<double>(c.weight), static_cast<double>(c.energy),
                  static_cast<unsigned>(c.members.size()), firings);
    text += line;
    if (c.finished) {
        std::uint32_t rank = 1;
        for (const CCreature& other : creatures)
            rank += other.finished && other.finishTime < c.finishTime ? 1 : 0;
        FormatBounded(line, sizeof line, "rank %u  finish time %.0f", rank, static_cast<double>(c.finishTime));
        text += line;
    }
    // A print of its own: with the figures, the list can be longer than one print shows.
    std::string lineage;
    if (!ancestors.empty()) {
        lineage = "ancestors (first parents):";
        for (std::size_t i = 0; i < ancestors.size() && i < ANCESTOR_LINES; ++i) {
            const AncestorRecord& a = ancestors[i];
            if (a.finished)
                FormatBounded(line, sizeof line, "\n  %s  finish %.0f", CreatureIdText(a.id).c_str(),
                              static_cast<double>(a.finishTime));
            else
                FormatBounded(line, sizeof line, "\n  %s  unfinished", CreatureIdText(a.id).c_str());
            lineage += line;
        }
        if (ancestors.size() > ANCESTOR_LINES)
            lineage += "\n  ... " + std::to_string(ancestors.size() - ANCESTOR_LINES) + " more";
    }
    SetUniformScale2D(&textMatrix, TEXT_SCALE);
    const D3DCOLOR before = textColor;
    textColor = PANEL_TEXT_COLOUR;
    const float textTop = PANEL_TOP - 2.0f * PICTURE_DROP;
    PrintText(hudFont, PANEL_LEFT + TEXT_INDENT, textTop, "%s", text.c_str());
    if (!lineage.empty() && hudFont)
        PrintText(hudFont, PANEL_LEFT + TEXT_INDENT, textTop - ANCESTORS_LINE * hudFont->lineHeight * TEXT_SCALE, "%s",
                  lineage.c_str());
    textColor = before;
    SetUniformScale2D(&textMatrix, 1.0f);
}
