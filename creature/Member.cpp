#include "creature/Member.h"

#include "creature/Physics.h"
#include "engine/services/FloatMath.h"
#include "engine/services/Random.h"

CMember::CMember()
{
    CMember::Reset();
}

void CMember::Reset()
{
    offset.x = offset.y = offset.z = 0.0f;
    angle = 0.0f;
    SetPower(1.0f);
    strongWiggle = false;
    waterEfficiency = 0.0f;
    outsideEfficiency = 1.0f;
    DeriveFromOffset();
    CMember::ClearCounters();
}

void CMember::ClearCounters()
{
    fireCount = 0;
    activity = 0.0f;
}

void CMember::SetPower(float p)
{
    // Written so that a value that is not a number also ends at the minimum.
    if (p > MEMBER_MAX_POWER)
        power = MEMBER_MAX_POWER;
    else if (p >= MEMBER_MIN_POWER)
        power = p;
    else
        power = MEMBER_MIN_POWER;
}

void CMember::SetAngle(float a)
{
    angle = a;
    offset.x = FloatCos(a) * MEMBER_OFFSET_RADIUS;
    offset.y = FloatSin(a) * MEMBER_OFFSET_RADIUS;
    offset.z = 0.0f;
    DeriveFromOffset();
}

void CMember::DeriveFromOffset()
{
    D3DXVec3Normalize(&axis, &offset);
    restingPush.x = -offset.x;
    restingPush.y = -offset.y;
    restingPush.z = -offset.z;
    const D3DXMATRIX resting = RestingRotation();
    D3DXVec3TransformNormal(&restingPush, &restingPush, &resting);
}

namespace {

// The share of its creature's steps in which a member fired. A creature held
// through a whole generation has age 0; its members count as never fired
// rather than feeding an infinity or NaN into the power.
float FiredFraction(std::uint32_t fireCount, std::uint32_t age)
{
    if (age == 0)
        return 0.0f;
    return static_cast<float>(fireCount) / static_cast<float>(age);
}

} // namespace

void CMember::Recombine(const CMember& parentA, const CMember& parentB, std::uint32_t ageA,
                        std::uint32_t ageB, CRandom& random)
{
    // Read the parents first: this member may be one of them.
    const float angleA = parentA.angle, angleB = parentB.angle;
    const float pA = parentA.power + FiredFraction(parentA.fireCount, ageA) - MEMBER_USAGE_BIAS;
    const float pB = parentB.power + FiredFraction(parentB.fireCount, ageB) - MEMBER_USAGE_BIAS;

    Reset();
    if (random.NextRandom() % 2 == 0)
        SetAngle(angleA);
    else
        SetAngle(angleB);
    const float u = random.RandomFraction();
    SetPower((1.0f - u) * pA + u * pB);
}

void CMember::Mutate(CRandom& random, float chance)
{
    if (random.RandomFraction() > chance)
        return;
    if (random.NextRandom() % 2 == 0)
        SetPower(random.RandomFraction() * MEMBER_POWER_RANGE + MEMBER_MIN_POWER);
    else
        SetAngle(random.RandomFraction() * TWO_PI);
}

CFin::CFin()
{
    CFin::Reset();
}

void CFin::Reset()
{
    CMember::Reset();
    outsideEfficiency = FIN_OUTSIDE_EFFICIENCY;
    strongWiggle = true;
    waterEfficiency = FIN_WATER_EFFICIENCY;
}
