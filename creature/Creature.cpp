#include "creature/Creature.h"

#include <cmath>

CCreature::CCreature()
{
    members.reserve(MAX_MEMBERS);
    SetDefaults();
}

CCreature::CCreature(const CCreature& other)
{
    // Keep room for every member, as a new creature has, so that adding
    // members to a copy never reallocates.
    members.reserve(MAX_MEMBERS);
    *this = other;
}

void CCreature::SetDefaults()
{
    colour[0] = colour[1] = colour[2] = colour[3] = 1.0f;
    SetSize(1.0f);
    members.clear();
    ResetState(START_ENERGY);
}

void CCreature::ResetState(float startEnergy)
{
    held = false;
    age = 0;
    D3DXMatrixIdentity(&transform);
    SetEnergy(startEnergy);
    velocity.x = velocity.y = velocity.z = 0.0f;
    heading = 0.0f;
    turnRate = 0.0f;
    goalIndex = 0;
    finished = false;
    finishTime = UNFINISHED_TIME;
    ClearMemberCounters();
}

void CCreature::SetSize(float x)
{
    if (x > MAX_SIZE)
        size = MAX_SIZE;
    else if (x < MIN_SIZE)
        size = MIN_SIZE;
    else
        size = x;
    SetEnergy(energy);
    UpdateWeight();
}

void CCreature::SetEnergy(float x)
{
    energy = x;
    if (x > 0.0f && ENERGY_PER_SIZE * size < energy)
        energy = ENERGY_PER_SIZE * size;
    if (energy > MAX_ENERGY)
        energy = MAX_ENERGY;
    UpdateWeight();
}

void CCreature::UpdateWeight()
{
    weight = size;
}

float CCreature::Radius() const
{
    return size * RADIUS_PER_SIZE;
}

bool CCreature::AdvanceGoal(std::size_t goalCount)
{
    if (goalIndex + 1 < goalCount) {
        ++goalIndex;
        return true;
    }
    return false;
}

bool CCreature::CanAddMember(float angle) const
{
    if (members.size() >= MAX_MEMBERS)
        return false;
    for (const CFin& member : members) {
        if (std::fabs(WrapAngle(member.angle - angle)) < MIN_MEMBER_SPACING)
            return false;
    }
    return true;
}

bool CCreature::AddMember(const CFin& member)
{
    if (!CanAddMember(member.angle))
        return false;
    members.push_back(member);
    members.back().ClearCounters();
    UpdateWeight();
    return true;
}

void CCreature::ClearMemberCounters()
{
    for (CFin& member : members)
        member.ClearCounters();
}
