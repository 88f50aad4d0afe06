#include "creature/Physics.h"

#include "creature/Creature.h"
#include "engine/graphics/MatrixOps.h"
#include "engine/services/Assert.h"
#include "world/Scenery.h"

#include <cmath>
#include <cstring>

D3DXMATRIX RestingRotation()
{
    // The yaw-pitch-roll rotation of sines 0 and cosines 1: the identity,
    // but for _32 = −sin(pitch) = −0.
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    m._32 = -0.0f;
    return m;
}

namespace {

float Length(const D3DXVECTOR3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// What SetRotationKeepTranslation writes for heading +0, without the
// trigonometry: rows 0 … 2 whole and the last element.
void SetRestingRotation(D3DXMATRIX* transform)
{
    const D3DXMATRIX resting = RestingRotation();
    std::memcpy(transform->m, resting.m, 3 * sizeof transform->m[0]);
    transform->_44 = resting._44;
}

} // namespace

void CCreature::PhysicsStep(std::vector<GoalPoint>& goals, float stepClock, CScenery& pond)
{
    if (held)
        return;
    age += 1;

    transform._41 += velocity.x;
    transform._42 += velocity.y;
    transform._43 += velocity.z;
    heading += turnRate;
    // Members only push, so the heading stays +0 and this is the usual case.
    const bool resting = heading == 0.0f && !std::signbit(heading);
    if (resting)
        SetRestingRotation(&transform);
    else
        SetRotationKeepTranslation(&transform, 0.0f, 0.0f, heading);

    D3DXVECTOR3 position;
    position.x = transform._41;
    position.y = transform._42;
    position.z = transform._43;
    const float outside = pond.TouchWater(position, weight);
    const float k = (1.0f - outside) * WATER_DAMPING + outside * OUTSIDE_DAMPING;
    velocity.x *= k;
    velocity.y *= k;
    velocity.z *= k;
    turnRate *= k;

    if (energy <= 0.0f || goals.empty() || finished)
        return;

    SWIMLAB_ASSERT(goalIndex < goals.size());
    GoalPoint& goal = goals[goalIndex];
    D3DXVECTOR3 toGoal;
    toGoal.x = goal.x - position.x;
    toGoal.y = goal.y - position.y;
    toGoal.z = goal.z - position.z;

    const float distance = Length(toGoal);
    if (distance > ARRIVAL_RADIUS) {
        // Normalised by the length just measured, as the library would, without measuring it again.
        D3DXVECTOR3 dir;
        dir.x = toGoal.x / distance;
        dir.y = toGoal.y / distance;
        dir.z = toGoal.z / distance;
        D3DXVECTOR3 force{};
        float cost = 0.0f;
        for (CFin& member : members) {
            D3DXVECTOR3 push = member.restingPush;
            if (!resting) {
                push.x = -member.offset.x;
                push.y = -member.offset.y;
                push.z = -member.offset.z;
                D3DXVec3TransformNormal(&push, &push, &transform);
            }
            const float towardsGoal = dir.x * push.x + dir.y * push.y + dir.z * push.z;
            if (towardsGoal <= 0.0f) {
                member.activity = 0.0f;
                continue;
            }
            D3DXVECTOR3 f;
            float c;
            member.Thrust(outside, &f, &c);
            force.x += f.x;
            force.y += f.y;
            force.z += f.z;
            cost += c;
        }
        SetEnergy(energy - cost);
        D3DXVec3TransformNormal(&force, &force, &transform);
        const float inverseWeight = 1.0f / weight;
        velocity.x += force.x * THRUST_SCALE * inverseWeight;
        velocity.y += force.y * THRUST_SCALE * inverseWeight;
        velocity.z += force.z * THRUST_SCALE * inverseWeight;
        return;
    }

    // On the goal: eat only once at rest; until then the damping slows it.
    if (Length(velocity) > REST_SPEED)
        return;
    velocity.x = velocity.y = velocity.z = 0.0f;
    const float amount = goal.store >= GOAL_PORTION ? GOAL_PORTION : goal.store;
    goal.store -= amount;
    SetEnergy(energy + amount);
    if (!AdvanceGoal(goals.size())) {
        finished = true;
        finishTime = stepClock;
    }
}
