#include "world/StatisticsOverlay.h"

#include "creature/Goals.h"
#include "engine/graphics/Draw2D.h"
#include "engine/graphics/MatrixOps.h"
#include "engine/graphics/PanelSprite.h"
#include "engine/graphics/Sprite.h"
#include "engine/services/BitmapFont.h"
#include "engine/services/FileFunctions.h"
#include "engine/services/TextPrinter.h"
#include "platform/ControlKeys.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

namespace {

constexpr const char* WHITE_TEXTURE_NAME = "StatisticsOverlayWhite";

constexpr D3DCOLOR AXIS_COLOUR = 0xFFB0B0B0u;
constexpr D3DCOLOR GRID_COLOUR = 0x40FFFFFFu;
constexpr D3DCOLOR BAR_COLOUR = 0xFF4FA3FFu;
constexpr D3DCOLOR BEST_TIME_COLOUR = 0xFFFFB02Eu;
constexpr D3DCOLOR PLAY_BAR_COLOUR = 0xFF6FD08Cu; // arrivals since the goal
constexpr D3DCOLOR EXPERIMENT_COLOUR = 0xFFFFE080u; // the parameters' line
constexpr D3DCOLOR FORK_COLOUR = 0xFFFF60E0u;       // the fork's mark on the chart
// What the head-up display leaves the printer with.
constexpr D3DCOLOR HUD_TEXT_COLOUR = 0xFF404040u;
constexpr D3DCOLOR EVENT_TEXT_COLOUR = 0xFFFFE060u; // the run's events below the panel
constexpr float FULL_SIZE = 1.0f;

// Panel edges in screen units: the hall's first row stays visible above it,
// the head-up display below it.
constexpr float PANEL_LEFT = -0.48f;
constexpr float PANEL_RIGHT = 0.48f;
constexpr float PANEL_TOP = 0.34f;
constexpr float PADDING_X = 0.015f;
constexpr float PADDING_LINES = 0.4f;   // above the first and below the last line
constexpr float CHART_LINES = 7.0f;     // height of the plot
constexpr float TICK_GAP = 0.008f;      // between an axis and its labels
constexpr float TICK_LENGTH = 0.006f;
constexpr float BAR_GAP_SHARE = 0.15f;  // of a slot, on each side of its bar
// Sizes in pixels of the 800 × 600 reference screen.
constexpr float AXIS_PIXELS = 1.0f;
constexpr float BEST_TIME_PIXELS = 2.0f;
constexpr float FORK_PIXELS = 2.0f;
constexpr float POINT_PIXELS = 5.0f;
constexpr float SWATCH_PIXELS = 9.0f;
constexpr int SCALE_TICKS = 2; // 0, half and the whole population or generation
constexpr std::uint32_t GENERATION_TICK_STEP = 5;
// Longer runs show their latest generations, so a bar stays a few pixels wide.
constexpr std::size_t CHART_MAX_GENERATIONS = 50;
constexpr std::size_t TEXT_SIZE = 128;
constexpr const char* PLAY_LABEL = "play";
// What a paused run shows, in the panel and in its badge.
constexpr const char* PAUSED_TEXT = "PAUSED";
// The badge's top edge in screen units, centred above the hall's first row
// (clear of the first goal of play, in the top right corner), and the room
// around its text.
constexpr float BADGE_TOP = 0.495f;
constexpr float BADGE_PADDING_LINES = 0.1f;

float LineHeight(const CBitmapFont* font) { return font ? font->lineHeight : 0.0f; }

// Pixels of the reference screen in pixels of the back buffer, at least one,
// so lines and marks scale with the window as the text does.
float ScaledPixels(float referencePixels)
{
    const float scaled = referencePixels * static_cast<float>(screenHeight) / static_cast<float>(REFERENCE_HEIGHT);
    return scaled > 1.0f ? scaled : 1.0f;
}

} // namespace

CStatisticsOverlay::CStatisticsOverlay() : white(MakePanelSprite(WHITE_TEXTURE_NAME)) {}

CStatisticsOverlay::~CStatisticsOverlay() { delete white; }

void CStatisticsOverlay::Line(float x0, float y0, float x1, float y1, float widthPixels, D3DCOLOR colour)
{
    if (white->baseWidth <= 0.0f || white->baseHeight <= 0.0f || screenWidth == 0 || screenHeight == 0)
        return;
    // The unit quad is mapped onto the line: its x axis along the line, its
    // y axis across it, measured in pixels so the width does not depend on
    // the direction. SetWorldTransform scales the quad's x by the width and
    // its y by the height before this matrix applies, so the rows here are
    // the pixel vectors divided by those.
    const float w = static_cast<float>(screenWidth);
    const float h = static_cast<float>(screenHeight);
    const float px = (x1 - x0) * w, py = (y1 - y0) * h;
    const float length = std::sqrt(px * px + py * py);
    if (length <= 0.0f)
        return;
    const float width = ScaledPixels(widthPixels);
    const float acrossX = -py / length * width, acrossY = px / length * width;
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    m._11 = px / w;
    m._12 = py / w;
    m._21 = acrossX / h;
    m._22 = acrossY / h;
    m._41 = (x0 + x1) * 0.5f;
    m._42 = (y0 + y1) * 0.5f;
    SetWorldTransform(m);
    white->posX = 0.0f;
    white->posY = 0.0f;
    white->scaleX = 1.0f / white->baseWidth;
    white->scaleY = 1.0f / white->baseHeight;
    for (D3DCOLOR& corner : white->colour)
        corner = colour;
    white->Draw();
}

void CStatisticsOverlay::Print(float x, float y, const char* text) { PrintText(font, x, y, "%s", text); }

void CStatisticsOverlay::PrintRightAligned(float x, float y, const char* text)
{
    PrintText(font, x - MeasureText(font, text), y, "%s", text);
}

void CStatisticsOverlay::Draw(const CWorld& world)
{
    font = world.hudFont;
    const float lineHeight = LineHeight(font);
    const float chartHeight = lineHeight * CHART_LINES;
    // Lines from the top: four of figures, half a line's gap, the chart's
    // titles and half a line to its top tick label, the chart, two lines for
    // the generation numbers, the key help.
    // A run under other parameters than the defaults, or forked, has a line
    // more that says so, below the figures.
    std::string experiment = ParameterChanges(world.parameters);
    if (world.fork.forked)
        experiment += (experiment.empty() ? "" : ", ") + std::string("forked from seed ") +
                      std::to_string(world.fork.parentSeed) + " at generation " +
                      std::to_string(world.fork.generation);
    const float experimentLines = experiment.empty() ? 0.0f : 1.0f;
    const float contentHeight =
        lineHeight * (4.0f + experimentLines + 0.5f + 1.5f) + chartHeight + lineHeight * (2.0f + 1.0f);
    const float top = PANEL_TOP;
    const float bottom = top - contentHeight - 2.0f * PADDING_LINES * lineHeight;
    FillPanelRect(*white, PANEL_LEFT, bottom, PANEL_RIGHT, top, OVERLAY_PANEL_COLOUR);

    SetUniformScale2D(&textMatrix, FULL_SIZE);
    textColor = OVERLAY_TEXT_COLOUR;
    const float left = PANEL_LEFT + PADDING_X;
    const float right = PANEL_RIGHT - PADDING_X;
    float y = top - PADDING_LINES * lineHeight;
    char text[TEXT_SIZE];

    if (world.replay.active)
        FormatBounded(text, sizeof text, "Replay of generation %u", world.replay.generation);
    else if (world.playMode)
        FormatBounded(text, sizeof text, "Play");
    else
        FormatBounded(text, sizeof text, "Generation %u of %u",
                      std::min(world.generation + 1, world.unattendedGenerations), world.unattendedGenerations);
    Print(left, y, text);
    FormatBounded(text, sizeof text, "Seed %u", world.startSeed);
    PrintRightAligned(right, y, text);
    y -= lineHeight;

    if (world.playMode)
        FormatBounded(text, sizeof text, "Step %.0f since the goal", static_cast<double>(world.stepClock));
    else
        FormatBounded(text, sizeof text, "Step %u    Render frequency %u", world.step, world.renderFrequency);
    Print(left, y, text);
    if (world.paused)
        PrintRightAligned(right, y, PAUSED_TEXT);
    y -= lineHeight;

    const std::vector<GenerationStatistics>& generations = world.statistics.generations;
    // Counts go through %u: the formatter of every platform knows it.
    const unsigned population = static_cast<unsigned>(world.creatures.size());
    if (generations.empty()) {
        FormatBounded(text, sizeof text, "Last generation: none ended yet");
    } else if (generations.back().finished == 0) {
        FormatBounded(text, sizeof text, "Last generation (%u): none of %u finished", generations.back().generation,
                      population);
    } else {
        const GenerationStatistics& last = generations.back();
        FormatBounded(text, sizeof text, "Last generation (%u): %u of %u finished, best time %.0f", last.generation,
                      last.finished, population, static_cast<double>(last.bestFinishTime));
    }
    Print(left, y, text);
    y -= lineHeight;

    if (world.playMode) {
        const PlayStatistics& play = world.statistics.play;
        if (play.finished == 0)
            FormatBounded(text, sizeof text, "Since the goal: none arrived yet");
        else
            FormatBounded(text, sizeof text, "Since the goal: %u arrived, best time %.0f", play.finished,
                          static_cast<double>(play.bestFinishTime));
        Print(left, y, text);
    } else if (!generations.empty()) {
        const GenerationStatistics& last = generations.back();
        if (last.finished > 0)
            FormatBounded(text, sizeof text, "Median time %.0f    mean fins %.2f    parents %u",
                          static_cast<double>(last.medianFinishTime), static_cast<double>(last.meanFins),
                          last.parents);
        else
            FormatBounded(text, sizeof text, "Mean fins %.2f    parents %u", static_cast<double>(last.meanFins),
                          last.parents);
        Print(left, y, text);
    }
    if (!experiment.empty()) {
        y -= lineHeight;
        textColor = EXPERIMENT_COLOUR;
        Print(left, y, experiment.c_str());
        textColor = OVERLAY_TEXT_COLOUR;
    }
    y -= 1.5f * lineHeight;

    const float chartTop = y - 0.5f * lineHeight - lineHeight;
    const float chartBottom = chartTop - chartHeight;
    DrawChart(world, left, chartBottom, right, y);

    textColor = OVERLAY_TEXT_COLOUR;
    y = chartBottom - 2.0f * lineHeight;
    Print(left, y, ControlHintLine(world.playMode != 0).c_str());

    if (world.events.shown) {
        // The latest events, below the panel, newest first.
        y = bottom - PADDING_LINES * lineHeight;
        textColor = EVENT_TEXT_COLOUR;
        for (auto event = world.events.recent.rbegin(); event != world.events.recent.rend(); ++event) {
            const std::string line = FirstFinisherText(*event) + (event->best ? ", " + BestTimeText(*event) : "");
            Print(PANEL_LEFT + PADDING_X, y, line.c_str());
            y -= lineHeight;
        }
    }

    textColor = HUD_TEXT_COLOUR;
    SetUniformScale2D(&textMatrix, FULL_SIZE);
}

void CStatisticsOverlay::DrawChart(const CWorld& world, float left, float bottom, float right, float titleTop)
{
    const float lineHeight = LineHeight(font);
    const float plotTop = titleTop - 1.5f * lineHeight;
    // The axes' widest labels: the population on the left, a generation's steps on the right.
    char widest[16];
    const EvolutionParameters& parameters = world.parameters;
    FormatBounded(widest, sizeof widest, "%u", parameters.population);
    const float plotLeft = left + MeasureText(font, widest) + TICK_GAP;
    FormatBounded(widest, sizeof widest, "%u", parameters.stepsPerGeneration);
    const float plotRight = right - MeasureText(font, widest) - TICK_GAP;
    const float plotHeight = plotTop - bottom;
    const float population = static_cast<float>(parameters.population);
    const float generationSteps = static_cast<float>(parameters.stepsPerGeneration);
    char text[TEXT_SIZE];

    // Titles, each with a swatch of its series' colour.
    const float swatchW = ScaledPixels(SWATCH_PIXELS) / static_cast<float>(std::max<UINT>(screenWidth, 1));
    const float swatchH = ScaledPixels(SWATCH_PIXELS) / static_cast<float>(std::max<UINT>(screenHeight, 1));
    const float swatchTop = titleTop - 0.5f * (lineHeight - swatchH);
    FillPanelRect(*white, plotLeft, swatchTop - swatchH, plotLeft + swatchW, swatchTop, BAR_COLOUR);
    Print(plotLeft + 2.0f * swatchW, titleTop, "finished");
    const float timeTitle = MeasureText(font, "best time");
    FillPanelRect(*white, plotRight - timeTitle - 2.0f * swatchW, swatchTop - swatchH, plotRight - timeTitle - swatchW,
                  swatchTop, BEST_TIME_COLOUR);
    PrintRightAligned(plotRight, titleTop, "best time");

    // Grid and tick labels, shared by both scales: finishers on the left,
    // best time on the right.
    for (int t = 0; t <= SCALE_TICKS; ++t) {
        const float share = static_cast<float>(t) / static_cast<float>(SCALE_TICKS);
        const float ty = bottom + share * plotHeight;
        if (t > 0)
            Line(plotLeft, ty, plotRight, ty, AXIS_PIXELS, GRID_COLOUR);
        Line(plotLeft - TICK_LENGTH, ty, plotLeft, ty, AXIS_PIXELS, AXIS_COLOUR);
        Line(plotRight, ty, plotRight + TICK_LENGTH, ty, AXIS_PIXELS, AXIS_COLOUR);
        FormatBounded(text, sizeof text, "%d", static_cast<int>(std::lround(share * population)));
        PrintRightAligned(plotLeft - TICK_GAP, ty + 0.5f * lineHeight, text);
        FormatBounded(text, sizeof text, "%d", static_cast<int>(std::lround(share * generationSteps)));
        Print(plotRight + TICK_GAP, ty + 0.5f * lineHeight, text);
    }

    // One slot per generation, the latest ones of a long run; during play
    // one more for the arrivals since the goal.
    const std::vector<GenerationStatistics>& all = world.statistics.generations;
    const std::size_t first = all.size() > CHART_MAX_GENERATIONS ? all.size() - CHART_MAX_GENERATIONS : 0;
    const std::span<const GenerationStatistics> generations(all.data() + first, all.size() - first);
    const std::size_t generationSlots =
        std::min(std::max<std::size_t>({1, world.unattendedGenerations, generations.size()}), CHART_MAX_GENERATIONS);
    const std::size_t slots = generationSlots + (world.playMode ? 1 : 0);
    const float slot = (plotRight - plotLeft) / static_cast<float>(slots);
    auto slotCentre = [&](std::size_t i) { return plotLeft + (static_cast<float>(i) + 0.5f) * slot; };
    auto bar = [&](std::size_t i, std::uint32_t finished, D3DCOLOR colour) {
        if (finished > 0)
            FillPanelRect(*white, plotLeft + (static_cast<float>(i) + BAR_GAP_SHARE) * slot, bottom,
                          plotLeft + (static_cast<float>(i) + 1.0f - BAR_GAP_SHARE) * slot,
                          bottom + std::min(static_cast<float>(finished), population) / population * plotHeight,
                          colour); // a fork may have made the population smaller
    };
    auto timeY = [&](float time) { return bottom + std::min(time, generationSteps) / generationSteps * plotHeight; };
    const float pointW = ScaledPixels(POINT_PIXELS) / static_cast<float>(std::max<UINT>(screenWidth, 1));
    const float pointH = ScaledPixels(POINT_PIXELS) / static_cast<float>(std::max<UINT>(screenHeight, 1));
    auto point = [&](std::size_t i, float time) {
        const float x = slotCentre(i), y = timeY(time);
        FillPanelRect(*white, x - 0.5f * pointW, y - 0.5f * pointH, x + 0.5f * pointW, y + 0.5f * pointH,
                      BEST_TIME_COLOUR);
    };

    for (std::size_t i = 0; i < generations.size(); ++i)
        bar(i, generations[i].finished, BAR_COLOUR);
    const PlayStatistics& play = world.statistics.play;
    if (world.playMode)
        bar(generationSlots, play.finished, PLAY_BAR_COLOUR);
    for (std::size_t i = 0; i < generations.size(); ++i) {
        if (generations[i].finished == 0)
            continue;
        if (i > 0 && generations[i - 1].finished > 0)
            Line(slotCentre(i - 1), timeY(generations[i - 1].bestFinishTime), slotCentre(i),
                 timeY(generations[i].bestFinishTime), BEST_TIME_PIXELS, BEST_TIME_COLOUR);
        point(i, generations[i].bestFinishTime);
    }
    if (world.playMode && play.finished > 0)
        point(generationSlots, play.bestFinishTime);

    // A fork's mark: the generations after it ran under the new parameters.
    const RunFork& fork = world.fork;
    if (fork.forked && fork.generation >= first && fork.generation - first <= generationSlots) {
        const float x = plotLeft + static_cast<float>(fork.generation - first) * slot;
        Line(x, bottom, x, plotTop, FORK_PIXELS, FORK_COLOUR);
    }

    // Axes over the bars, then the labels below: "play", the first slot, and
    // every tickStep-th generation (five apart for twenty slots).
    Line(plotLeft, bottom, plotRight, bottom, AXIS_PIXELS, AXIS_COLOUR);
    Line(plotLeft, bottom, plotLeft, plotTop, AXIS_PIXELS, AXIS_COLOUR);
    Line(plotRight, bottom, plotRight, plotTop, AXIS_PIXELS, AXIS_COLOUR);
    const std::size_t tickStep =
        GENERATION_TICK_STEP * std::max<std::size_t>(1, generationSlots / (4 * GENERATION_TICK_STEP));
    // A generation number that would run into "play" is left out.
    float playLabelLeft = plotRight + plotRight - plotLeft;
    if (world.playMode) {
        const float x = slotCentre(generationSlots);
        playLabelLeft = x - 0.5f * MeasureText(font, PLAY_LABEL);
        Line(x, bottom - TICK_LENGTH, x, bottom, AXIS_PIXELS, AXIS_COLOUR);
        Print(playLabelLeft, bottom - TICK_GAP, PLAY_LABEL);
    }
    for (std::size_t i = 0; i < generationSlots; ++i) {
        const std::size_t g = first + i + 1;
        if (i != 0 && g % tickStep != 0)
            continue;
        const float x = slotCentre(i);
        FormatBounded(text, sizeof text, "%u", static_cast<unsigned>(g));
        const float half = 0.5f * MeasureText(font, text);
        if (x + half + TICK_GAP > playLabelLeft)
            continue;
        Line(x, bottom - TICK_LENGTH, x, bottom, AXIS_PIXELS, AXIS_COLOUR);
        Print(x - half, bottom - TICK_GAP, text);
    }
}

void CStatisticsOverlay::DrawPausedBadge(const CWorld& world)
{
    font = world.hudFont;
    const float lineHeight = LineHeight(font);
    const float halfWidth = 0.5f * MeasureText(font, PAUSED_TEXT) + PADDING_X;
    const float left = -halfWidth;
    const float bottom = BADGE_TOP - lineHeight * (1.0f + 2.0f * BADGE_PADDING_LINES);
    FillPanelRect(*white, left, bottom, halfWidth, BADGE_TOP, OVERLAY_PANEL_COLOUR);
    SetUniformScale2D(&textMatrix, FULL_SIZE);
    textColor = OVERLAY_TEXT_COLOUR;
    Print(left + PADDING_X, BADGE_TOP - BADGE_PADDING_LINES * lineHeight, PAUSED_TEXT);
    textColor = HUD_TEXT_COLOUR;
}
