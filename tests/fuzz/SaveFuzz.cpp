// Save files: the reader, then a save it accepts put in place of a world's
// state, written out and read again, and stepped. An input that is not a
// whole save is a run of records: they take the place of the lines of a real
// save from the first one that begins alike, so that a mutation of any record
// (the input's, after the pond's 512 lines, too) reaches the reader at once.
#include "app/SaveFile.h"
#include "engine/services/InputDeviceSet.h"
#include "platform/InputFeed.h"
#include "tests/support/StandaloneWorld.h"
#include "tests/fuzz/FuzzFolder.h"
#include "world/RecordText.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int STEPPED_TURNS = 5;
constexpr const char* SPLICED_INTO = "/tests/fuzz/corpus/SaveFuzz/play-held.save";

// The line's first two words ("creature 5", "heights 1"), or its first.
std::string Key(const std::string& line)
{
    const std::size_t first = line.find(' ');
    return first == std::string::npos ? line : line.substr(0, line.find(' ', first + 1));
}

std::string Spliced(const std::string& records)
{
    static const std::vector<std::string> save = [] {
        std::ifstream in(std::string(SWIMLAB_SOURCE_DIR) + SPLICED_INTO, std::ios::binary);
        return RecordLines(std::string(std::istreambuf_iterator<char>(in), {}));
    }();
    const std::vector<std::string> lines = RecordLines(records);
    std::size_t at = 0;
    while (at < save.size() && (lines.empty() || Key(save[at]) != Key(lines.front())))
        ++at;
    if (at == save.size())
        return records; // no record of a save: read as it stands
    std::string text;
    for (std::size_t i = 0; i < at; ++i)
        text += save[i] + "\n";
    text += records;
    if (!records.empty() && records.back() != '\n')
        text += "\n";
    for (std::size_t i = at + lines.size(); i < save.size(); ++i)
        text += save[i] + "\n";
    return text;
}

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
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string text = input.rfind(SAVE_HEADER_WORD, 0) == 0 ? input : Spliced(input);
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
