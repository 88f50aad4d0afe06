// A member: a small thruster fixed on a creature's rim. Firing it pushes the
// body from the attachment point through the centre, and its fire counter
// feeds back into breeding (members that were used are passed on stronger).
#pragma once

#include "engine/services/Angle.h"
#include "platform/d3dx8.h"

#include <cstdint>

class CRandom;

constexpr float MEMBER_MIN_POWER = 0.1f;
constexpr float MEMBER_MAX_POWER = 2.0f;
// Distance of the attachment point from the centre of a body of size 1, tank units.
constexpr float MEMBER_OFFSET_RADIUS = 0.014f;
// Flapping phase gained per firing step.
constexpr float MEMBER_ACTIVITY_PER_FIRING = 0.2f;
// The fired fraction of a parent's life shifts the inherited power by this much less.
constexpr float MEMBER_USAGE_BIAS = 0.5f;
// The chance that a member mutates at a birth, unless the run sets another (1 / 30).
constexpr float MEMBER_MUTATION_CHANCE = 0.033333335f;
constexpr float MEMBER_POWER_RANGE = 1.9f; // fresh powers are 0.1 + 1.9 u

constexpr float FIN_WATER_EFFICIENCY = 0.8f;
constexpr float FIN_OUTSIDE_EFFICIENCY = 0.2f;

class CMember {
public:
    CMember();
    virtual ~CMember() = default;
    CMember(const CMember&) = default;
    CMember& operator=(const CMember&) = default;

    virtual void Reset();
    virtual void ClearCounters();
    // Becomes a blend of two parent members; the ages are their creatures' ages.
    virtual void Recombine(const CMember& parentA, const CMember& parentB, std::uint32_t ageA,
                           std::uint32_t ageB, CRandom& random);
    // Fires once: force in the creature's own frame, cost in energy. Defined
    // here so that the physics step's inner loop can inline it.
    virtual void Thrust(float outside, D3DXVECTOR3* force, float* cost)
    {
        float e = waterEfficiency * (1.0f - outside) + outsideEfficiency * outside;
        if (e > 1.0f)
            e = 1.0f;
        else if (e < 0.0f)
            e = 0.0f;
        const float t = e * power;
        force->x = -axis.x * t;
        force->y = -axis.y * t;
        force->z = -axis.z * t;
        activity += MEMBER_ACTIVITY_PER_FIRING;
        fireCount += 1;
        *cost = power;
    }

    void SetPower(float p);
    void SetAngle(float a);
    // A new power or a new angle, with the given chance.
    void Mutate(CRandom& random, float chance);

    D3DXVECTOR3 offset;
    float angle;
    float power;
    std::uint32_t fireCount;
    float activity;
    bool strongWiggle;
    float waterEfficiency;
    float outsideEfficiency;
    // Kept in step with offset by Reset and SetAngle, the only writers of
    // offset, so that the physics step need not derive them every step:
    // offset normalised, and the push (−offset) under the resting rotation.
    D3DXVECTOR3 axis;
    D3DXVECTOR3 restingPush;

private:
    void DeriveFromOffset();
};

// The only kind of member the program makes: efficient in the water. Final,
// so that the physics step's calls on its fins need no virtual dispatch.
class CFin final : public CMember {
public:
    CFin();
    void Reset() override;
};
