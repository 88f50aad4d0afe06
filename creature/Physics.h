// Constants of CCreature::PhysicsStep: a heavily damped motion on a fixed
// step, with velocities in tank units per step.
#pragma once

#include "platform/d3dx8.h"

// Distance to the goal within which a creature may eat, tank units.
constexpr float ARRIVAL_RADIUS = 0.002f;
// Largest speed at which it may eat, tank units per step.
constexpr float REST_SPEED = 0.002f;
// Most energy taken from a goal per arrival.
constexpr float GOAL_PORTION = 500.0f;
// Share of velocity and turn rate kept per step inside and outside the water.
constexpr float WATER_DAMPING = 0.2f;
constexpr float OUTSIDE_DAMPING = 0.4f;
// Summed member force to velocity change, before division by weight.
constexpr float THRUST_SCALE = 0.001f;

// SetRotationKeepTranslation's rotation for heading 0 (at translation 0):
// members only push, so a stepped creature never leaves it.
D3DXMATRIX RestingRotation();
