// Save files: the reader, then a save it accepts put in place of a world's
// state, written out and read again, and stepped.
#include "app/SaveFile.h"
#include "engine/services/InputDeviceSet.h"
#include "platform/InputFeed.h"
#include "tests/StandaloneWorld.h"
#include "tests/fuzz/FuzzFolder.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr int STEPPED_TURNS = 5;

std::string WrittenSave(const CWorld& world, const CInputDeviceSet* devices)
{
    const std::string path = (FuzzFolder() / "written.save").string();
    std::string error;
    if (!WriteSaveFile(path.c_str(), world, devices, GetInputFeed(), 0, error))
        __builtin_trap();
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    SaveState save;
    std::string error;
    if (!ParseSave(text, save, error)) {
        // One printable line, never the raw bytes of a bad word.
        for (const char c : error)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                __builtin_trap();
        return 0;
    }
    static StandaloneWorld* standalone = new StandaloneWorld(); // the data stays loaded between inputs
    GetInputFeed() = InputFeed{};
    RestoreSaveState(save, *standalone->world, standalone->input, &GetInputFeed());

    // What was accepted is written out whole and reads back to the same bytes.
    const std::string written = WrittenSave(*standalone->world, standalone->input);
    SaveState again;
    if (!ParseSave(written, again, error))
        __builtin_trap();
    RestoreSaveState(again, *standalone->world, standalone->input, &GetInputFeed());
    if (WrittenSave(*standalone->world, standalone->input) != written)
        __builtin_trap();

    for (int turn = 0; turn < STEPPED_TURNS; ++turn) {
        standalone->input->UpdateAll();
        standalone->world->Step();
    }
    return 0;
}
