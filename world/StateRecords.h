// The fields of the state dump's records, each declared once (see
// world/RecordFields.h): the dump and the save write them, the save's reader
// reads and checks them, the restore copies them. A record's word, index and
// counts belong to the record lists around them (world/StateDump.cpp and the
// save's reader).
#pragma once

#include "creature/CreatureDraw.h"
#include "creature/Goals.h"
#include "engine/services/Random.h"
#include "world/RecordFields.h"
#include "world/World.h"

#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

template <typename W>
concept WorldValue = std::same_as<std::remove_const_t<W>, CWorld>;

// The world's values that live outside CWorld: the records reach them through
// these, so a value that moves into the world changes one line here.
template <WorldValue W> auto& RandomStateOf(W&) { return randomSeed; }
template <WorldValue W> auto& StepClockOf(W&) { return StepClock; }
template <WorldValue W> auto& GoalsOf(W&) { return GoalList; }
template <WorldValue W> auto& GoalBlinkOf(W&) { return goalBlink; }
template <WorldValue W> auto& HeldPhaseOf(W&) { return heldPhase; }

// "randomSeed <u32>"
template <typename V, typename... W>
void RandomFields(V& v, W&... w)
{
    v(Whole{"randomSeed", 0, U32_MAX, Label::NONE}, RandomStateOf(w)...);
}

// "world frameCounter … grabbedIndex <i>"; the generation is checked against
// the run's count and the grabbed index against the population where they are read.
template <typename V, typename... W>
void WorldFields(V& v, W&... w)
{
    v(Whole{"frameCounter", 0, U32_MAX}, w.frameCounter...);
    v(Whole{"generation", 0, U32_MAX}, w.generation...);
    v(Whole{"step", 0, STEPS_PER_GENERATION - 1}, w.step...);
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
    v(Real{"zoom", MIN_ZOOM, MAX_ZOOM}, w.zoom...);
    v(Word{"pan"});
    v(Real{"pan", -MAX_PAN, MAX_PAN, Label::NONE}, w.pan.x...);
    v(Real{"pan", -MAX_PAN, MAX_PAN, Label::NONE}, w.pan.y...);
    v(Real{"pan", -MAX_PAN, MAX_PAN, Label::NONE}, w.pan.z...);
}

// "stepClock <f>"
template <typename V, typename... W>
void StepClockFields(V& v, W&... w)
{
    v(Real{"stepClock", -ANY_FLOAT, ANY_FLOAT, Label::NONE}, StepClockOf(w)...);
}

// "goal <index> <x> <y> <z> <store>"
template <typename V, typename G>
void GoalFields(V& v, G& g)
{
    v(Real{"x", -ANY_FLOAT, ANY_FLOAT, Label::NONE}, g.x);
    v(Real{"y", -ANY_FLOAT, ANY_FLOAT, Label::NONE}, g.y);
    v(Real{"z", -ANY_FLOAT, ANY_FLOAT, Label::NONE}, g.z);
    v(Real{"store", -ANY_FLOAT, ANY_FLOAT, Label::NONE}, g.store);
}

// The energy a creature of a size can hold.
inline float EnergyCap(float size) { return ENERGY_PER_SIZE * size < MAX_ENERGY ? ENERGY_PER_SIZE * size : MAX_ENERGY; }

// "creature <index> colour … finishTime <f>", before its member count. The
// bounds of the weight and the energy follow from the size read before them,
// the goal index's from the goals.
template <typename V, typename C>
void CreatureFields(V& v, C& c, std::size_t goalCount)
{
    v(Word{"colour"});
    for (auto& channel : c.colour)
        v(Real{"colour", 0.0f, 1.0f, Label::NONE}, channel);
    v(Real{"size", MIN_SIZE, MAX_SIZE}, c.size);
    v(Real{"weight", c.size, c.size}, c.weight); // what UpdateWeight makes of the size
    v(Real{"energy", -ANY_FLOAT, EnergyCap(c.size)}, c.energy);
    v(Whole{"age", 0, U32_MAX}, c.age);
    v(Word{"position"});
    v(Real{"position", -ANY_FLOAT, ANY_FLOAT, Label::NONE}, c.transform._41);
    v(Real{"position", -ANY_FLOAT, ANY_FLOAT, Label::NONE}, c.transform._42);
    v(Real{"position", -ANY_FLOAT, ANY_FLOAT, Label::NONE}, c.transform._43);
    v(Word{"velocity"});
    v(Real{"velocity", -ANY_FLOAT, ANY_FLOAT, Label::NONE}, c.velocity.x);
    v(Real{"velocity", -ANY_FLOAT, ANY_FLOAT, Label::NONE}, c.velocity.y);
    v(Real{"velocity", -ANY_FLOAT, ANY_FLOAT, Label::NONE}, c.velocity.z);
    v(Real{"heading", -ANY_FLOAT, ANY_FLOAT}, c.heading);
    v(Real{"turnRate", -ANY_FLOAT, ANY_FLOAT}, c.turnRate);
    v(Whole{"goalIndex", 0, goalCount - 1}, c.goalIndex);
    v(Flag{"finished"}, c.finished);
    v(Flag{"held"}, c.held);
    v(Real{"finishTime", -ANY_FLOAT, ANY_FLOAT}, c.finishTime);
}

// "member <index> angle … strongWiggle <0|1>"; the offset and the push follow
// from the angle.
template <typename V, typename... M>
void MemberFields(V& v, M&... m)
{
    v(Real{"angle", -ANY_FLOAT, ANY_FLOAT}, m.angle...);
    v(Real{"power", MEMBER_MIN_POWER, MEMBER_MAX_POWER}, m.power...);
    v(Whole{"fireCount", 0, U32_MAX}, m.fireCount...);
    v(Real{"activity", -ANY_FLOAT, ANY_FLOAT}, m.activity...);
    v(Flag{"strongWiggle"}, m.strongWiggle...);
}
