// Recording the outside changes of breeding, and applying them in a replay.
#include "world/World.h"

#include <algorithm>

namespace {

// The recorded changes of one frame.
std::pair<std::vector<OutsideChange>::const_iterator, std::vector<OutsideChange>::const_iterator>
ChangesOfFrame(const std::vector<OutsideChange>& changes, std::uint32_t frame)
{
    auto first = std::lower_bound(changes.begin(), changes.end(), frame,
                                  [](const OutsideChange& c, std::uint32_t f) { return c.frame < f; });
    auto last = std::upper_bound(first, changes.end(), frame,
                                 [](std::uint32_t f, const OutsideChange& c) { return f < c.frame; });
    return {first, last};
}

} // namespace

void CWorld::RecordOutsideChange(const OutsideChange& change)
{
    OutsideChange recorded = change;
    recorded.generation = generation + 1;
    recorded.frame = frameCounter;
    outsideChanges.push_back(recorded);
}

void CWorld::ReplayDrags()
{
    const auto [first, last] = ChangesOfFrame(replay.changes, frameCounter);
    for (auto c = first; c != last; ++c) {
        if (c->kind != OutsideChange::Kind::DRAG || c->index < 0 ||
            static_cast<std::size_t>(c->index) >= creatures.size())
            continue;
        CCreature& creature = creatures[static_cast<std::size_t>(c->index)];
        creature.transform._41 = c->position.x;
        creature.transform._42 = c->position.y;
        creature.transform._43 = c->position.z;
        creature.held = c->held;
        grabbedIndex = c->held ? c->index : -1;
    }
}

void CWorld::ReplayRenderFrequency()
{
    const auto [first, last] = ChangesOfFrame(replay.changes, frameCounter);
    for (auto c = first; c != last; ++c) {
        if (c->kind != OutsideChange::Kind::RENDER_FREQUENCY)
            continue;
        renderFrequency = c->renderFrequency;
        drawFlag = c->drawFlag;
    }
}
