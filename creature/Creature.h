// One creature of the population: a round body with up to 16 members on its
// rim, a store of energy, a motion state in the tank and its progress along
// the world's goal list. A value type: copies are deep. It holds no drawing
// resources: the drawing is handed the sprites it draws with.
#pragma once

#include "creature/CreatureId.h"
#include "creature/Goals.h"
#include "creature/Member.h"
#include "platform/d3dx8.h"

#include <cstdint>
#include <vector>

class CRandom;
class CScenery;
struct CreatureSprites;
struct MutationRates;

constexpr std::size_t MAX_MEMBERS = 16;
constexpr float MIN_SIZE = 0.2f;
constexpr float MAX_SIZE = 10.0f;
// Energy cap per unit of size, and the absolute cap.
constexpr float ENERGY_PER_SIZE = 20000.0f;
constexpr float MAX_ENERGY = 20000.0f;
// A creature's energy at the start of a generation, unless the run sets another.
constexpr float START_ENERGY = 10000.0f;
// Finish time of a creature that has not reached its last goal (largest finite float).
constexpr float UNFINISHED_TIME = 3.4028235e38f;
// Body radius per unit of size, tank units.
constexpr float RADIUS_PER_SIZE = 0.05f;
// Smallest angle between two members when one is added: 4 degrees, radians.
constexpr float MIN_MEMBER_SPACING = 0.06981317f;

class CCreature {
public:
    CCreature();
    CCreature(const CCreature& other);
    CCreature(CCreature&& other) noexcept = default;
    CCreature& operator=(const CCreature& other) = default;
    CCreature& operator=(CCreature&& other) noexcept = default;
    ~CCreature() = default;

    // Creature.cpp: set-up, setters, goals and members.
    void SetDefaults();
    // Back to the start of a generation with the given energy; the genome stays.
    void ResetState(float startEnergy);
    void SetSize(float x);
    void SetEnergy(float x);
    void UpdateWeight();
    float Radius() const;
    // goalCount: the goals of the list the creature follows.
    bool AdvanceGoal(std::size_t goalCount);
    bool CanAddMember(float angle) const;
    bool AddMember(const CFin& member);
    void ClearMemberCounters();

    // Physics.cpp: one step towards goals[goalIndex], eating from its store;
    // stepClock is what a finish records; the pond damps and is stirred.
    void PhysicsStep(std::vector<GoalPoint>& goals, float stepClock, CScenery& pond);
    // Genome.cpp.
    void AddRandomMember(CRandom& random);
    void Mutate(CRandom& random, const MutationRates& rates);
    void Crossover(const CCreature& parentA, const CCreature& parentB, CRandom& random);
    // CreatureDraw.cpp: with the given matrix, or its own transform; a held
    // creature advances heldPhase, the wiggle all held creatures share.
    void Draw(const CreatureSprites& sprites, float& heldPhase, const D3DXMATRIX* matrix = nullptr) const;

    D3DXMATRIX transform{}; // rotation by heading; the position is its translation row
    D3DXVECTOR3 velocity{}; // tank units per step
    float heading = 0.0f;
    float turnRate = 0.0f;
    std::uint32_t goalIndex = 0;
    bool finished = false;
    bool held = false;
    float finishTime = UNFINISHED_TIME;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // red, green, blue, alpha, each 0 … 1
    float size = 1.0f;
    float weight = 1.0f;
    std::uint32_t age = 0;
    float energy = 0.0f;
    std::vector<CFin> members;
    // Who it is and whom it was bred from; the simulation never reads them.
    CreatureId id;
    CreatureId parents[2];
};
