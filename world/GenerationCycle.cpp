// The genetic algorithm of the unattended phase: one population step per
// call, ranking and breeding when a generation ends; and the phase's turn
// around it, which draws one step in renderFrequency and starts play.
#include "world/World.h"

#include "creature/Ranking.h"
#include "world/Controls.h"
#include "engine/services/Angle.h"
#include "engine/services/FloatMath.h"
#include "world/Scenery.h"

#include <cmath>

namespace {

constexpr float MIN_GOAL_ANGLE_STEP = 1.5707964f; // π/2 between consecutive goals
constexpr int EXTRA_GOAL_ANGLE_DRAWS = 20;
constexpr float PLAY_START_GOAL_X = 0.45f, PLAY_START_GOAL_Y = 0.45f;

// An angle at least π/2 away from the previous one, or the last of 21 draws.
float DrawGoalAngle(float previous, CRandom& random)
{
    float angle = 0.0f;
    for (int draw = 0; draw <= EXTRA_GOAL_ANGLE_DRAWS; ++draw) {
        angle = random.RandomFraction() * TWO_PI;
        if (std::fabs(WrapAngle(angle - previous)) >= MIN_GOAL_ANGLE_STEP)
            break;
    }
    return angle;
}

// The finished creatures of the ranking's best share, or the whole
// population when none of them finished.
std::size_t ParentPoolSize(const std::vector<CCreature>& ranked, float parentShare)
{
    const std::size_t n = ranked.size();
    std::size_t h = static_cast<std::size_t>(std::floor(static_cast<float>(n) * parentShare));
    if (h > n)
        h = n;
    while (h > 0 && !ranked[h - 1].finished)
        h -= 1;
    if (h == 0)
        h = n;
    return h;
}

} // namespace

bool CWorld::StepGeneration()
{
    frameCounter += 1;
    if (step == 0) {
        goals.clear();
        float previous = 0.0f;
        for (std::uint32_t g = 0; g < parameters.goalsPerGeneration; ++g) {
            const float angle = DrawGoalAngle(previous, random);
            previous = angle;
            goals.push_back(GoalPoint{parameters.goalDistance * FloatCos(angle),
                                      parameters.goalDistance * FloatSin(angle), 0.0f, parameters.goalEnergy});
        }
        ResetPositions();
        // Changes of generations before the last ended one are no longer asked for.
        std::erase_if(outsideChanges, [this](const OutsideChange& c) { return c.generation < generation; });
    }
    stepClock = static_cast<float>(step);
    step += 1;
    // At or past: a fork may have shortened the generation under way.
    if (step >= parameters.stepsPerGeneration)
        step = 0;

    std::size_t done = 0;
    bool anyFinished = false;
    for (CCreature& creature : creatures) {
        if (creature.finished || creature.energy <= 0.0f)
            done += 1;
        anyFinished = anyFinished || creature.finished;
        creature.PhysicsStep(goals, stepClock, *scenery);
    }
    if (!anyFinished)
        NoteFirstFinisher();
    if (step != 0 && done != creatures.size())
        return true;

    grabbedIndex = -1;
    generation += 1;
    std::vector<CCreature> ranked(creatures);
    SortByRank(ranked);
    const std::size_t h = ParentPoolSize(ranked, parameters.parentShare);
    const std::uint32_t previousEnd = statistics.generations.empty() ? 0 : statistics.generations.back().endFrame;
    statistics.generations.push_back(GatherGenerationStatistics(ranked, generation, frameCounter - previousEnd,
                                                                frameCounter, static_cast<std::uint32_t>(h)));
    if (generation >= unattendedGenerations) {
        lastRanked = std::move(ranked);
        return false;
    }

    creatures.clear();
    const MutationRates rates = BirthMutationRates(parameters);
    for (std::uint32_t c = 0; c < parameters.population; ++c) {
        CCreature child;
        const std::size_t i = static_cast<std::size_t>(random.NextRandom()) % h;
        std::size_t j = static_cast<std::size_t>(random.NextRandom()) % h;
        if (j == i)
            j = (i + 1) % h;
        child.Crossover(ranked[i], ranked[j], random);
        child.Mutate(random, rates);
        child.id = CreatureId{generation + 1, static_cast<std::uint32_t>(c)};
        child.parents[0] = ranked[i].id;
        child.parents[1] = ranked[j].id;
        creatures.push_back(child);
    }
    lastRanked = std::move(ranked);
    return true;
}

void CWorld::StepUnattended(const WorldControls& controls)
{
    bool going = true;
    const std::uint32_t frequencyBefore = renderFrequency;
    // With no generations to breed, play begins on the first turn.
    if (!paused) {
        if (replay.active)
            ReplayDrags();
        going = generation < unattendedGenerations && StepGeneration();
    }
    drawFlag = frameCounter % renderFrequency == 0;
    if (replay.active) {
        ReplayRenderFrequency();
    } else if (drawFlag) {
        if (controls.keys[Control::RAISE_RENDER_FREQUENCY])
            renderFrequency += 1;
        if (controls.keys[Control::LOWER_RENDER_FREQUENCY])
            renderFrequency -= 1;
        if (renderFrequency > MAX_RENDER_FREQUENCY)
            renderFrequency = MAX_RENDER_FREQUENCY;
        else if (renderFrequency < MIN_RENDER_FREQUENCY)
            renderFrequency = MIN_RENDER_FREQUENCY;
        if (renderFrequency != frequencyBefore) {
            OutsideChange change;
            change.kind = OutsideChange::Kind::RENDER_FREQUENCY;
            change.renderFrequency = renderFrequency;
            change.drawFlag = drawFlag;
            RecordOutsideChange(change);
        }
    }
    if (controls.keys[Control::ESCAPE] || !going) {
        playMode = 1;
        ResetPositions();
        SetGoal(GoalPoint{PLAY_START_GOAL_X, PLAY_START_GOAL_Y, 0.0f, parameters.goalEnergy});
        drawFlag = true;
    }
}
