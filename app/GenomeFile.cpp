#include "app/GenomeFile.h"

#include "app/Archive.h"
#include "app/SaveFile.h"
#include "engine/services/Angle.h"
#include "platform/AtomicFile.h"
#include "platform/MemoryStream.h"
#include "world/RecordText.h"
#include "world/World.h"

#include <cerrno>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr std::uintmax_t MAX_GENOME_BYTES = 1u << 20; // a genome is a few hundred bytes

// "colour <r> <g> <b> size <f> fins <n>", then "fin <index> angle <f> power <f>" per fin.
template <typename V, typename C>
void GenomeFields(V& v, C& c)
{
    v(Word{"colour"});
    for (int channel = 0; channel < 3; ++channel)
        v(Real{"colour", 0.0f, 1.0f, Label::NONE}, c.colour[channel]);
    v(Real{"size", MIN_SIZE, MAX_SIZE}, c.size);
}
template <typename V, typename F>
void GenomeFinFields(V& v, F& f)
{
    v(Real{"angle", 0.0f, TWO_PI}, f.angle);
    v(Real{"power", MEMBER_MIN_POWER, MEMBER_MAX_POWER}, f.power);
}

} // namespace

bool ParseCreatureId(const std::string& text, CreatureId& out)
{
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size() ||
        text.find_first_not_of("0123456789.") != std::string::npos || text.find('.', dot + 1) != std::string::npos ||
        dot > 6 || text.size() - dot - 1 > 4)
        return false;
    const unsigned long generation = std::stoul(text.substr(0, dot));
    const unsigned long index = std::stoul(text.substr(dot + 1));
    if (generation < 1 || generation > MAX_UNATTENDED_GENERATIONS || index >= MAX_POPULATION)
        return false;
    out = CreatureId{static_cast<std::uint32_t>(generation), static_cast<std::uint32_t>(index)};
    return true;
}

namespace {

void WriteGenome(std::FILE* out, const CCreature& creature)
{
    CRecordWriter w(out);
    std::fprintf(out, "%s\n", GENOME_HEADER);
    w(Begin{"genome"});
    GenomeFields(w, creature);
    w.LineEnd();
    w(Begin{"fins"});
    w.Count(nullptr, creature.members.size());
    w.LineEnd();
    for (std::size_t i = 0; i < creature.members.size(); ++i) {
        w(Begin{"fin"});
        w(Index{"fin"}, i);
        GenomeFinFields(w, creature.members[i]);
        w.LineEnd();
    }
    std::fprintf(out, "end\n");
}

} // namespace

bool WriteGenomeFile(const char* path, const CCreature& creature, std::string& error)
{
    CAtomicFile file(path);
    if (std::FILE* out = file.Stream())
        WriteGenome(out, creature);
    return file.Commit(error);
}

std::string GenomeText(const CCreature& creature)
{
    CMemoryStream memory;
    std::string text;
    if (std::FILE* out = memory.Stream())
        WriteGenome(out, creature);
    memory.Take(text);
    return text;
}

bool ReadGenomeFile(const char* path, CCreature& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        error = "is a directory";
        return false;
    }
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    if (std::filesystem::file_size(path, code) > MAX_GENOME_BYTES) {
        error = "larger than any genome";
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    CRecordReader r(text);
    CCreature c;
    std::size_t count = 0;
    const std::string first = text.substr(0, text.find('\n'));
    if (first != GENOME_HEADER) {
        error = std::string("line 1: not a swimlab genome (it begins '") + GENOME_HEADER + "')";
        return false;
    }
    r(Begin{"swimlab-genome"});
    r(Word{"1"});
    r.LineEnd();
    r(Begin{"genome"});
    GenomeFields(r, c);
    r.LineEnd();
    if (r(Begin{"fins"}) && r.Count("fins", MAX_MEMBERS, count))
        r.LineEnd();
    for (std::size_t i = 0; i < count && r.Ok(); ++i) {
        CFin fin;
        r(Begin{"fin"});
        r(Index{"fin"}, i);
        GenomeFinFields(r, fin);
        if (r.Ok() && !c.CanAddMember(fin.angle)) {
            r.Fail("fin " + std::to_string(i) + " lies within 4 degrees of another");
            break;
        }
        r.LineEnd();
        fin.SetAngle(fin.angle);
        fin.SetPower(fin.power);
        c.AddMember(fin);
    }
    if (r.Ok() && r(Begin{"end"}) && r.LineEnd() && !r.AtEnd())
        r.Fail("unexpected text after 'end'");
    if (!r.Ok()) {
        error = r.error;
        return false;
    }
    c.SetSize(c.size);
    c.UpdateWeight();
    out = c;
    return true;
}

void PlantGenome(const CCreature& genome, CWorld& world)
{
    CCreature& planted = world.creatures[0];
    for (int channel = 0; channel < 3; ++channel)
        planted.colour[channel] = genome.colour[channel];
    planted.SetSize(genome.size);
    planted.members.clear();
    for (const CFin& fin : genome.members)
        planted.AddMember(fin);
    planted.UpdateWeight();
}

bool FindGenome(const std::string& source, const CreatureId& id, CCreature& out, std::string& error)
{
    std::ifstream in(source, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    if (std::memcmp(head, "SQLite format 3", 15) == 0)
        return ReadArchivedGenome(source.c_str(), id, out, error);
    SaveState save;
    if (!ReadSaveFile(source.c_str(), save, error))
        return false;
    for (const CCreature& c : save.creatures)
        if (c.id == id) {
            out = c;
            return true;
        }
    error = "no creature " + CreatureIdText(id) + " in the save (its population is generation " +
            std::to_string(save.creatures.empty() ? 0 : save.creatures[0].id.generation) + ")";
    return false;
}
