// Input scripts: the parser, then the replay of a parsed script through the
// input devices into a world's steps, turn by turn as the program does.
#include "app/InputScript.h"
#include "engine/services/InputDeviceSet.h"
#include "tests/support/StandaloneWorld.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Turns replayed per input; later events are applied with the last one.
constexpr long REPLAYED_TURNS = 40;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InputScript script;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!ParseInputScript(text, script, error)) {
        // One line, and never the raw bytes of a bad token.
        for (const char c : error)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                __builtin_trap();
        return 0;
    }
    if (script.events.empty())
        return 0;
    static StandaloneWorld* standalone = new StandaloneWorld(); // the data stays loaded between inputs
    CWorld*& world = standalone->world;
    delete world;
    GetInputFeed() = InputFeed{};
    GetInputFeed().focused = true;
    delete standalone->input;
    standalone->input = new CInputDeviceSet();
    world = new CWorld();
    if ((size & 1) != 0) { // half the inputs play as after the breeding, half breed
        world->playMode = 1;
        world->ResetPositions();
        world->SetGoal(GoalPoint{0.45f, 0.45f, 0.0f, world->parameters.goalEnergy});
    }

    long turn = 0;
    for (long replayed = 0; replayed < REPLAYED_TURNS && script.next < script.events.size(); ++replayed) {
        turn = script.events[script.next].turn;
        ApplyInputScriptTurn(script, turn, GetInputFeed());
        standalone->input->UpdateAll();
        world->Step();
        // The camera and every goal stay finite whatever the input.
        if (!std::isfinite(world->camera.pan.x) || !std::isfinite(world->camera.pan.y) || !std::isfinite(world->camera.zoom))
            __builtin_trap();
        for (const GoalPoint& goal : world->goals)
            if (!std::isfinite(goal.x) || !std::isfinite(goal.y))
                __builtin_trap();
    }
    return 0;
}
