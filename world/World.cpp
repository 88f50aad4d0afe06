#include "world/World.h"

#include "engine/graphics/Device.h"
#include "engine/graphics/BitmapManager.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "engine/services/FontManager.h"
#include "world/Scenery.h"
#include "world/StatisticsOverlay.h"

namespace {

constexpr float COLOUR_SPREAD = 0.5f;   // channels lie in 0.5 … 1
constexpr float SIZE_SPREAD = 0.2f;     // sizes lie in 0.8 … 1.2

} // namespace

CWorld::CWorld(std::uint32_t seed, const EvolutionParameters& evolution)
{
    parameters = evolution;
    random.state = seed;
    startSeed = seed;
    // Without a device there is nothing to draw on: the world simulates alone.
    if (GetD3DDevice() != nullptr)
        LoadDrawing();
    scenery.Reset(new CScenery(), true);
    goals.reserve(GOAL_LIST_RESERVE);
    creatures.reserve(parameters.population);
    Reset();
    playMode = 0;
}

void CWorld::LoadDrawing()
{
    SetTextureReferenceSize(REFERENCE_WIDTH, REFERENCE_HEIGHT);
    bitmaps.Reset(new CBitmapResourceAddManager(BITMAP_MANAGER_CAPACITY), true);
    fonts.Reset(new CFontManager(FONT_MANAGER_CAPACITY), true);
    hudFont = fonts->Get(HUD_FONT_NAME);
    cellBkgSprite = new CSprite("CellBkg");
    goalSprite = new CSprite("Goal");
    goalSprite->blendMode = BLEND_ADDITIVE;
    overlay.Reset(new CStatisticsOverlay(), true);
    creatureSprites = LoadCreatureSprites();
}

CWorld::~CWorld()
{
    ReleaseCreatureSprites(creatureSprites);
    delete goalSprite;
    goalSprite = nullptr;
    delete cellBkgSprite;
    cellBkgSprite = nullptr;
    overlay.Reset(nullptr, false);
    scenery.Reset(nullptr, false);
    creatures.clear();
    creatures.shrink_to_fit();
    fonts.Reset(nullptr, false);
    bitmaps.Reset(nullptr, false);
}

void CWorld::Reset()
{
    drawFlag = true;
    paused = false;
    creatures.clear();
    generation = 0;
    step = 0;
    frameCounter = 0;
    renderFrequency = INITIAL_RENDER_FREQUENCY;
    grabbedIndex = -1;
    camera = CCamera{};
    statistics = WorldStatistics{};
    for (std::uint32_t i = 0; i < parameters.population; ++i) {
        CCreature creature;
        creature.colour[0] = 1.0f - COLOUR_SPREAD * random.RandomFraction();
        creature.colour[1] = 1.0f - COLOUR_SPREAD * random.RandomFraction();
        creature.colour[2] = 1.0f - COLOUR_SPREAD * random.RandomFraction();
        creature.colour[3] = 1.0f;
        creature.SetSize(1.0f + SIZE_SPREAD * (2.0f * random.RandomFraction() - 1.0f));
        const int memberCount = random.NextRandom() % RANDOM_MEMBER_COUNT_RANGE;
        for (int m = 0; m < memberCount; ++m)
            creature.AddRandomMember(random);
        creature.id = CreatureId{1, static_cast<std::uint32_t>(i)};
        creatures.push_back(creature);
    }
    ScatterCreatures();
    SetGoal(GoalPoint{0.0f, 0.0f, 0.0f, parameters.goalEnergy});
}

void CWorld::ScatterCreatures()
{
    for (CCreature& creature : creatures) {
        const float x = random.RandomFraction() - 0.5f;
        const float y = random.RandomFraction() - 0.5f;
        creature.transform._41 = x;
        creature.transform._42 = y;
        creature.transform._43 = 0.0f;
    }
}

void CWorld::ResetPositions()
{
    // The race starts again, so its arrivals count anew: each creature
    // arrives at most once between two resets, and the count stays within the population.
    statistics.play = PlayStatistics{};
    grabbedIndex = -1;
    for (CCreature& creature : creatures)
        creature.ResetState(parameters.startEnergy);
}

void CWorld::SetGoal(const GoalPoint& goal)
{
    stepClock = 0.0f;
    statistics.play = PlayStatistics{};
    goals.clear();
    goals.push_back(goal);
    for (CCreature& creature : creatures) {
        creature.goalIndex = 0;
        creature.finished = false;
        creature.finishTime = UNFINISHED_TIME;
    }
}
