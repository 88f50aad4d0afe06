// The simulated tank, the whole state of one run: the population, the goals
// and the step clock, the random generator, the pond, the camera, the
// counters of the generation cycle; and, when there is a device to draw on,
// the managers, font and sprites the world draws with. It breeds unattended
// first, then the user plays with it.
#pragma once

#include "creature/Creature.h"
#include "creature/CreatureDraw.h"
#include "creature/Goals.h"
#include "engine/services/Random.h"
#include "world/Camera.h"
#include "world/OutsideChanges.h"
#include "world/OwningHolder.h"
#include "world/Parameters.h"
#include "world/ReferenceScreen.h"
#include "world/RunEvents.h"
#include "world/Statistics.h"

#include <cstdint>
#include <vector>

class CBitmapResourceAddManager;
class CFontManager;
class CBitmapFont;
class CScenery;
class CSprite;
struct WorldControls;
class CStatisticsOverlay;

// Generations bred unattended before play, unless the run asks for another
// count (at most the second).
constexpr std::uint32_t UNATTENDED_GENERATIONS = 20;
constexpr std::uint32_t MAX_UNATTENDED_GENERATIONS = 100000;
constexpr std::uint32_t INITIAL_RENDER_FREQUENCY = 60;
constexpr std::uint32_t MIN_RENDER_FREQUENCY = 1;
constexpr std::uint32_t MAX_RENDER_FREQUENCY = 300;
constexpr int RANDOM_MEMBER_COUNT_RANGE = 8; // a new creature gets 0 … 7 random members
constexpr const char* HUD_FONT_NAME = "Font\\Arial16";

class CWorld {
public:
    // seed: the generator's state before the population is drawn.
    explicit CWorld(std::uint32_t seed = RANDOM_START_SEED,
                    const EvolutionParameters& evolution = EvolutionParameters{});
    ~CWorld();
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    void Reset();
    void ScatterCreatures();
    void ResetPositions();
    void SetGoal(const GoalPoint& goal);

    // WorldStep.cpp: one turn, by concern: the controls, the camera, the
    // drag, then the play step or the unattended phase's step.
    void Step();
    // The same with the turn's controls given (a replay's catching up asks nothing).
    void Step(WorldControls controls);
    // Dragging.cpp: the first creature within half its radius of a tank point, or −1.
    int PickCreature(const D3DXVECTOR3& point) const;
    // GenerationCycle.cpp: one step of the genetic algorithm; false once
    // the last unattended generation has ended.
    bool StepGeneration();

    // WorldDraw.cpp.
    void Draw();
    void DrawCreatureInfo();
    // CreaturePanel.cpp: the selected creature's panel; it only draws.
    void DrawCreaturePanel();
    // CreaturePanel.cpp: the view follows the creature of that index, at
    // FOLLOW_ZOOM, from now on until Home; a selection takes the view while it lasts.
    void Follow(std::int32_t index);
    void SetView(bool withPan, bool withZoom) const;

    COwningHolder<CBitmapResourceAddManager> bitmaps;
    COwningHolder<CFontManager> fonts;
    std::vector<CCreature> creatures;
    CBitmapFont* hudFont = nullptr;
    COwningHolder<CScenery> scenery; // the pond the creatures swim in
    CRandom random;                  // every draw of the run
    std::vector<GoalPoint> goals;    // in the order the creatures visit them
    float stepClock = 0.0f;          // simulation steps since the current goals were set
    std::int32_t playMode = 0;
    std::uint32_t generation = 0;
    std::uint32_t step = 0;
    std::uint32_t frameCounter = 0;
    std::uint32_t renderFrequency = INITIAL_RENDER_FREQUENCY;
    bool drawFlag = false;
    bool paused = false;
    CCamera camera;
    CSprite* cellBkgSprite = nullptr;
    CSprite* goalSprite = nullptr;
    CreatureSprites creatureSprites;
    std::int32_t grabbedIndex = -1;
    WorldStatistics statistics;
    // The statistics panel drawn over the frame; it only draws.
    COwningHolder<CStatisticsOverlay> overlay;
    bool overlayShown = false;
    // How this run was started: the generator's state before the world was
    // built, and how many generations breed before play.
    std::uint32_t startSeed = RANDOM_START_SEED;
    std::uint32_t unattendedGenerations = UNATTENDED_GENERATIONS;
    // What the evolution runs under; a fork changes them, from the next
    // generation on.
    EvolutionParameters parameters;
    RunFork fork;
    // Drawing state that advances with every drawn frame: the green byte of
    // the last goal's label, and the phase of the wiggle of held creatures.
    std::uint8_t goalBlink = 0;
    float heldPhase = 0.0f;
    // The outside changes of the generation being bred and of the last one
    // that ended (older ones are dropped); not recorded while replaying.
    std::vector<OutsideChange> outsideChanges;
    ReplayState replay;
    // The population of the last ended generation, best first, as it ended
    // (the archive's record of it); the simulation never reads it.
    std::vector<CCreature> lastRanked;
    RunEvents events;
    // The creature the inspector shows and the view follows, or −1.
    std::int32_t selectedIndex = -1;
    // The creature the view follows while none is selected (--follow), or −1.
    std::int32_t followedIndex = -1;
    // The selected creature's line of first parents back to generation 1, from
    // the archive when the run has one (for the panel, which only draws them).
    CreatureId ancestorsOf;
    std::vector<AncestorRecord> ancestors;

private:
    // The managers, font, sprites and overlay the drawing needs.
    void LoadDrawing();
    // Dragging.cpp: grabbing with the right button, dragging while it is held.
    void StepDrag(const WorldControls& controls);
    // PlayStep.cpp: a goal or a reset when asked, then every creature's step.
    void StepPlay(const WorldControls& controls);
    // GenerationCycle.cpp: the generation cycle's step, the render frequency,
    // and the start of play when it is done or asked for.
    void StepUnattended(const WorldControls& controls);
    // OutsideChanges.cpp: recording them as the run goes, applying them in a replay.
    void RecordOutsideChange(const OutsideChange& change);
    void ReplayDrags();
    void ReplayRenderFrequency();
    // RunEvents.cpp: after a step on which the first creatures of a generation finished.
    void NoteFirstFinisher();
    // CreaturePanel.cpp: selecting with the middle button or Tab, ending it
    // (and a follow) with Home; the view follows the selected creature, or the
    // followed one.
    void StepSelection(const WorldControls& controls);
    void CentreOnViewedCreature();

    // The hall's sorted copy of the population, made afresh by every drawn
    // frame; kept between frames so that its room (members included) is reused.
    std::vector<CCreature> hallRanking;
};
