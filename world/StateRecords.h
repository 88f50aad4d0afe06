// The fields of the state dump's records, each declared once (see
// world/RecordFields.h): the dump and the save write them, the save's reader
// reads and checks them, the restore copies them. A record's word, index and
// counts belong to the record lists around them (world/StateDump.cpp and the
// save's reader).
#pragma once

#include "creature/CreatureDraw.h"
#include "creature/Goals.h"
#include "creature/Physics.h"
#include "engine/services/Angle.h"
#include "engine/services/Random.h"
#include "world/RecordFields.h"
#include "world/World.h"

#include <cmath>
#include <cstdint>
#include <limits>

// What the program can make of each float (README.md, "Saves"), so that a save
// holds nothing the program could not have written. Where a value only grows
// by a fixed amount, float rounding stops it: 1 step at a time stops at 2^24.
constexpr float MAX_STEP_CLOCK = 16777216.0f; // 2^24 steps
// A fin's activity grows by MEMBER_ACTIVITY_PER_FIRING and the held phase by
// HELD_PHASE_STEP (both in 1/8 … 1/4): neither changes a float from 2^22 on.
constexpr float MAX_PHASE = 4194304.0f; // 2^22
// The mouse cursor is in -0.5 … 0.5 of the clip rectangle, but before the
// first rectangle the client's whole-pixel cursor (an int) counts whole: at
// most 2^31 + 0.5 away; 2^32 with a margin.
constexpr float MAX_CURSOR = 4294967296.0f;
// A point the cursor picks ((cursor + pan) / zoom: a goal, a dragged creature), twice for a margin.
constexpr float MAX_REACH = 2.0f * ((MAX_CURSOR + MAX_PAN) / MIN_ZOOM);
// A step's thrust adds at most MAX_MEMBERS × MEMBER_MAX_POWER × THRUST_SCALE
// over the lightest weight, and the damping keeps at most OUTSIDE_DAMPING of
// the speed: at most thrust / (1 - OUTSIDE_DAMPING), twice for a margin (which
// also covers bred sizes, at most 1.5 % below MIN_SIZE: BredSizeRange).
constexpr float MAX_SPEED = 2.0f * (static_cast<float>(MAX_MEMBERS) * MEMBER_MAX_POWER * THRUST_SCALE / MIN_SIZE /
                                    (1.0f - OUTSIDE_DAMPING));
// A step's firings cost at most this, so a store that was positive ends at most this far below 0.
constexpr float MAX_STEP_COST = static_cast<float>(MAX_MEMBERS) * MEMBER_MAX_POWER;

// A finish time: at most latest when some finished, else exactly the
// unfinished mark.
constexpr Real FinishTime(const char* name, bool anyFinished, float latest)
{
    return anyFinished ? Real{name, 0.0f, latest, Label::WORD, nullptr, true}
                       : Real{name, UNFINISHED_TIME, UNFINISHED_TIME, Label::WORD, nullptr, true};
}

// "randomSeed <u32>"
template <typename V, typename... W>
void RandomFields(V& v, W&... w)
{
    v(Whole{"randomSeed", 0, U32_MAX, Label::NONE}, w.random.state...);
}

// "world frameCounter … grabbedIndex <i>"; the generation is checked against
// the run's count and the grabbed index against the population where they are read.
template <typename V, typename... W>
void WorldFields(V& v, const RecordLimits& limits, W&... w)
{
    v(Whole{"frameCounter", 0, U32_MAX}, w.frameCounter...);
    v(Whole{"generation", 0, U32_MAX}, w.generation...);
    v(Whole{"step", 0, limits.stepsPerGeneration - 1}, w.step...);
    v(Flag{"playMode"}, w.playMode...);
    v(Flag{"paused"}, w.paused...);
    v(Flag{"drawFlag"}, w.drawFlag...);
    v(Whole{"renderFrequency", MIN_RENDER_FREQUENCY, MAX_RENDER_FREQUENCY}, w.renderFrequency...);
    v(Signed{"grabbedIndex", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()},
      w.grabbedIndex...);
}

// "camera zoom <f> pan <f> <f> <f>"
template <typename V, typename... W>
void CameraFields(V& v, W&... w)
{
    v(Real{"zoom", MIN_ZOOM, MAX_ZOOM}, w.camera.zoom...);
    v(Word{"pan"});
    v(Real{"pan", -MAX_PAN, MAX_PAN, Label::NONE}, w.camera.pan.x...);
    v(Real{"pan", -MAX_PAN, MAX_PAN, Label::NONE}, w.camera.pan.y...);
    v(Real{"pan", -MAX_PAN, MAX_PAN, Label::NONE}, w.camera.pan.z...);
}

// "stepClock <f>"
template <typename V, typename... W>
void StepClockFields(V& v, W&... w)
{
    v(Real{"stepClock", 0.0f, MAX_STEP_CLOCK, Label::NONE}, w.stepClock...);
}

// "goal <index> <x> <y> <z> <store>"
template <typename V, typename G>
void GoalFields(V& v, G& g, const RecordLimits& limits)
{
    v(Real{"x", -MAX_REACH, MAX_REACH, Label::NONE}, g.x);
    v(Real{"y", -MAX_REACH, MAX_REACH, Label::NONE}, g.y);
    v(Real{"z", 0.0f, 0.0f, Label::NONE}, g.z); // goals lie in the pond's plane
    v(Real{"store", 0.0f, limits.goalEnergy, Label::NONE}, g.store);
}

// Crossover stores the blend (1 - u) a + u b of the parents' sizes as it is
// (creature/Genome.cpp). Rounding can take it past the parents' range: 1 - u
// by 2^-25 at most (for u below 1/2 it is a float in 1/2 … 1), both products
// and the sum by a share of 2^-24 each. A line of such children drifts so a
// little further with every generation; mutation and planting clamp to
// MIN_SIZE … MAX_SIZE.
constexpr double FLOAT_ROUNDING_SHARE = 1.0 / 16777216.0;   // 2^-24 of the exact value
constexpr double ONE_MINUS_U_ROUNDING = 1.0 / 33554432.0;   // 2^-25
struct SizeRange {
    float min, max;
};
// The sizes of creatures bred over that many generations, one float wider
// than the bound to cover the double's own rounding.
inline SizeRange BredSizeRange(std::uint32_t generations)
{
    if (generations == 0)
        return SizeRange{MIN_SIZE, MAX_SIZE};
    const double shrink = (1.0 - ONE_MINUS_U_ROUNDING) * (1.0 - FLOAT_ROUNDING_SHARE) * (1.0 - FLOAT_ROUNDING_SHARE);
    const double grow = (1.0 + ONE_MINUS_U_ROUNDING) * (1.0 + FLOAT_ROUNDING_SHARE) * (1.0 + FLOAT_ROUNDING_SHARE);
    const double n = static_cast<double>(generations);
    return SizeRange{std::nextafter(static_cast<float>(static_cast<double>(MIN_SIZE) * std::pow(shrink, n)), 0.0f),
                     std::nextafter(static_cast<float>(static_cast<double>(MAX_SIZE) * std::pow(grow, n)),
                                    std::numeric_limits<float>::max())};
}

// The most energy a creature of a size holds: what SetEnergy lets it keep,
// or START_ENERGY, which a child bred at a generation's end keeps until its
// first step resets it.
inline float MostEnergy(float size)
{
    const float cap = ENERGY_PER_SIZE * size < MAX_ENERGY ? ENERGY_PER_SIZE * size : MAX_ENERGY;
    return cap > START_ENERGY ? cap : START_ENERGY;
}

// "creature <index> colour … finishTime <f>", before its member count. The
// size's bounds follow from the generations bred so far (BredSizeRange), the
// bounds of the weight and the energy from the size read before them,
// the goal index's from the goals, the finish time's from whether it finished
// (at a step the clock has passed: a later one would be counted again).
// Members push through the centre, so nothing turns a creature: its heading
// and turn rate stay 0.
template <typename V, typename C>
void CreatureFields(V& v, C& c, std::size_t goalCount, float stepClock, const SizeRange& sizes)
{
    v(Word{"colour"});
    for (auto& channel : c.colour)
        v(Real{"colour", 0.0f, 1.0f, Label::NONE}, channel);
    v(Real{"size", sizes.min, sizes.max}, c.size);
    v(Real{"weight", c.size, c.size}, c.weight); // what UpdateWeight makes of the size
    v(Real{"energy", -MAX_STEP_COST, MostEnergy(c.size)}, c.energy);
    v(Whole{"age", 0, U32_MAX}, c.age);
    v(Word{"position"});
    v(Real{"position", -MAX_REACH, MAX_REACH, Label::NONE}, c.transform._41);
    v(Real{"position", -MAX_REACH, MAX_REACH, Label::NONE}, c.transform._42);
    v(Real{"position", -MAX_REACH, MAX_REACH, Label::NONE}, c.transform._43);
    v(Word{"velocity"});
    v(Real{"velocity", -MAX_SPEED, MAX_SPEED, Label::NONE}, c.velocity.x);
    v(Real{"velocity", -MAX_SPEED, MAX_SPEED, Label::NONE}, c.velocity.y);
    v(Real{"velocity", -MAX_SPEED, MAX_SPEED, Label::NONE}, c.velocity.z);
    v(Real{"heading", 0.0f, 0.0f}, c.heading);
    v(Real{"turnRate", 0.0f, 0.0f}, c.turnRate);
    v(Whole{"goalIndex", 0, goalCount - 1}, c.goalIndex);
    v(Flag{"finished"}, c.finished);
    v(Flag{"held"}, c.held);
    v(FinishTime("finishTime", c.finished, stepClock), c.finishTime);
}

// "member <index> angle … strongWiggle <0|1>"; the offset and the push follow
// from the angle.
template <typename V, typename... M>
void MemberFields(V& v, M&... m)
{
    v(Real{"angle", 0.0f, TWO_PI}, m.angle...);
    v(Real{"power", MEMBER_MIN_POWER, MEMBER_MAX_POWER}, m.power...);
    v(Whole{"fireCount", 0, U32_MAX}, m.fireCount...);
    v(Real{"activity", 0.0f, MAX_PHASE}, m.activity...);
    v(Flag{"strongWiggle"}, m.strongWiggle...);
}
