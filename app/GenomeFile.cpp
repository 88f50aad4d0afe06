#include "app/GenomeFile.h"

#include "app/Archive.h"
#include "app/SaveFile.h"
#include "engine/services/Angle.h"
#include "platform/AtomicFile.h"
#include "platform/FileIO.h"
#include "platform/MemoryStream.h"
#include "world/RecordText.h"
#include "world/StateRecords.h"
#include "world/World.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr std::uintmax_t MAX_GENOME_BYTES = 1u << 20; // a genome is a few hundred bytes

// "colour <r> <g> <b> size <f> fins <n>", then "fin <index> angle <f> power <f>"
// per fin. A genome may come from any generation of any run: its size is a
// bred one (planting clamps it).
template <typename V, typename C>
void GenomeFields(V& v, C& c)
{
    static const SizeRange SIZES = BredSizeRange(MAX_UNATTENDED_GENERATIONS);
    v(Word{"colour"});
    for (int channel = 0; channel < 3; ++channel)
        v(Real{"colour", 0.0f, 1.0f, Label::NONE}, c.colour[channel]);
    v(Real{"size", SIZES.min, SIZES.max}, c.size);
}
template <typename V, typename F>
void GenomeFinFields(V& v, F& f)
{
    v(Real{"angle", 0.0f, TWO_PI}, f.angle);
    v(Real{"power", MEMBER_MIN_POWER, MEMBER_MAX_POWER}, f.power);
}

// Asks of a creature what the reader asks of a genome file, through the same
// fields; the first fault in the reader's words.
class CGenomeCheck {
public:
    void operator()(const Word&) {}
    void operator()(const Real& field, float value)
    {
        if (!error.empty())
            return;
        if (!std::isfinite(value))
            error = std::string(field.name) + " " + CRecordReader::Number(value) + " is not a finite number";
        else if (value < field.min || value > field.max)
            error = std::string(field.name) + " " + CRecordReader::Number(value) + " is outside " +
                    CRecordReader::Number(field.min) + " ... " + CRecordReader::Number(field.max);
    }

    bool Check(const CCreature& creature)
    {
        GenomeFields(*this, creature);
        if (error.empty() && creature.members.size() > MAX_MEMBERS)
            error = "fins " + std::to_string(creature.members.size()) + " is above " + std::to_string(MAX_MEMBERS);
        for (const CFin& fin : creature.members)
            GenomeFinFields(*this, fin);
        return error.empty();
    }

    std::string error;
};

bool CheckedGenome(const CCreature& creature, const CreatureId& id, CCreature& out, std::string& error)
{
    CGenomeCheck check;
    if (!check.Check(creature)) {
        error = "creature " + CreatureIdText(id) + " is no genome a genome file can hold: " + check.error;
        return false;
    }
    out = creature;
    return true;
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
    if (!MayOpenToRead(path, error))
        return false;
    std::ifstream in(path, std::ios::binary);
    std::error_code code;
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
        r.LineEnd();
        fin.SetAngle(fin.angle);
        fin.SetPower(fin.power);
        // As bred: a mutation's new angle may lie closer to another fin than
        // AddMember would let a fin be added.
        c.members.push_back(fin);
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
    // The fins as they are, however close (see ReadGenomeFile).
    planted.members.assign(genome.members.begin(), genome.members.end());
    planted.ClearMemberCounters();
    planted.UpdateWeight();
}

bool FindGenome(const std::string& source, const CreatureId& id, CCreature& out, std::string& error)
{
    if (!MayOpenToRead(source.c_str(), error))
        return false;
    std::ifstream in(source, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    if (std::memcmp(head, "SQLite format 3", 15) == 0) {
        CCreature archived;
        return ReadArchivedGenome(source.c_str(), id, archived, error) && CheckedGenome(archived, id, out, error);
    }
    SaveState save;
    if (!ReadSaveFile(source.c_str(), save, error))
        return false;
    for (const CCreature& c : save.creatures)
        if (c.id == id)
            return CheckedGenome(c, id, out, error);
    error = "no creature " + CreatureIdText(id) + " in the save (its population is generation " +
            std::to_string(save.creatures.empty() ? 0 : save.creatures[0].id.generation) + ")";
    return false;
}
