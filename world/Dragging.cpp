// Dragging a creature: the right button grabs the one under the cursor and
// moves it with the cursor, through the camera, until the button is released.
#include "world/World.h"

#include "world/Controls.h"

namespace {

constexpr float PICK_RADIUS_SHARE = 0.5f; // a creature is picked within half its radius

} // namespace

int CWorld::PickCreature(const D3DXVECTOR3& point) const
{
    for (std::size_t i = 0; i < creatures.size(); ++i) {
        const CCreature& creature = creatures[i];
        const float dx = creature.transform._41 - point.x;
        const float dy = creature.transform._42 - point.y;
        const float dz = creature.transform._43 - point.z;
        const float reach = PICK_RADIUS_SHARE * creature.Radius();
        if (dx * dx + dy * dy + dz * dz <= reach * reach)
            return static_cast<int>(i);
    }
    return -1;
}

void CWorld::StepDrag(const WorldControls& controls)
{
    if (grabbedIndex < 0 && !controls.rightClicked)
        return;
    if (grabbedIndex < 0 && controls.rightClicked) {
        const int k = PickCreature(camera.ToWorld(controls.cursor.x, controls.cursor.y));
        if (k >= 0) {
            grabbedIndex = k;
            creatures[static_cast<std::size_t>(k)].held = true;
        }
    }
    if (grabbedIndex >= 0) {
        CCreature& grabbed = creatures[static_cast<std::size_t>(grabbedIndex)];
        if (controls.rightHeld) {
            const D3DXVECTOR3 point = camera.ToWorld(controls.cursor.x, controls.cursor.y);
            grabbed.transform._41 = point.x;
            grabbed.transform._42 = point.y;
            grabbed.transform._43 = point.z;
        } else {
            grabbed.held = false;
        }
        if (!playMode && !replay.active) {
            OutsideChange change;
            change.kind = OutsideChange::Kind::DRAG;
            change.index = grabbedIndex;
            change.held = grabbed.held;
            change.position = D3DXVECTOR3{grabbed.transform._41, grabbed.transform._42, grabbed.transform._43};
            RecordOutsideChange(change);
        }
        if (!grabbed.held)
            grabbedIndex = -1;
    }
}
