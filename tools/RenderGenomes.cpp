// Draws creatures from their genomes through the engine, each headless on its
// own square device over pond water, one PNG apiece, for the run report
// (tools/report):
//   render_genomes <Data folder> <side in pixels> <genomes.txt> <output folder>
// Each line of genomes.txt is one creature:
//   <name> <size> <red> <green> <blue> <fin count> (<angle> <power>) × fin count
// and becomes <output folder>/<name>.png. A creature larger than size 1 is
// drawn smaller, so that it stays inside its picture; fins keep their length
// at every size, so a smaller one is drawn at the scale of size 1.
#include "creature/Creature.h"
#include "creature/Member.h"
#include "platform/portable/Screenshot.h"
#include "tools/CreatureStage.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr float FILL_SCALE = 8.0f; // a creature of size 1 with its fins fills the picture at this magnification
constexpr float FILL_SIZE = 1.0f;  // the size drawn at FILL_SCALE
constexpr int MAX_NAME = 64;       // characters of a picture's name

// A name that is safe as a file name: letters, digits, '.', '-', '_'.
bool PlainName(const std::string& name)
{
    if (name.empty() || name.size() > MAX_NAME || name[0] == '.')
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
              c == '_'))
            return false;
    return true;
}

// False when the line is not a genome.
bool ReadGenome(const std::string& line, std::string& name, CCreature& creature)
{
    std::istringstream words(line);
    float size = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f;
    int fins = 0;
    if (!(words >> name >> size >> r >> g >> b >> fins) || !PlainName(name) || fins < 0 ||
        fins > static_cast<int>(MAX_MEMBERS))
        return false;
    creature.SetSize(size);
    creature.colour[0] = r;
    creature.colour[1] = g;
    creature.colour[2] = b;
    creature.colour[3] = 1.0f;
    for (int i = 0; i < fins; ++i) {
        float angle = 0.0f, power = 0.0f;
        if (!(words >> angle >> power))
            return false;
        CFin fin;
        fin.SetAngle(angle);
        fin.SetPower(power);
        creature.AddMember(fin);
    }
    std::string rest;
    return !(words >> rest);
}

void DrawGenome(const CCreature& creature, const CreatureSprites& sprites)
{
    const float scale = FILL_SCALE * FILL_SIZE / (creature.size > FILL_SIZE ? creature.size : FILL_SIZE);
    D3DXMATRIX matrix;
    D3DXMatrixScaling(&matrix, scale, scale, 1.0f);
    float heldPhase = 0.0f; // nothing is held
    creature.Draw(sprites, heldPhase, &matrix);
}

} // namespace

int main(int argc, char** argv)
{
    const int side = argc == 5 ? std::atoi(argv[2]) : 0;
    if (side < MIN_STAGE_SIDE || side > MAX_STAGE_SIDE) {
        std::fprintf(stderr, "usage: %s <Data folder> <side %d ... %d> <genomes.txt> <output folder>\n", argv[0],
                     MIN_STAGE_SIDE, MAX_STAGE_SIDE);
        return 2;
    }
    const std::filesystem::path genomes = std::filesystem::absolute(argv[3]);
    const std::filesystem::path output = std::filesystem::absolute(argv[4]);
    std::ifstream in(genomes);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", genomes.string().c_str());
        return 2;
    }
    if (!CreatureStage::EnterDataFolder(argv[1]))
        return 1;

    CreatureStage stage(side);

    int status = 0;
    std::string line;
    for (int number = 1; status == 0 && std::getline(in, line); ++number) {
        std::string name;
        CCreature creature;
        if (!ReadGenome(line, name, creature)) {
            std::fprintf(stderr, "%s: line %d is not a genome\n", genomes.string().c_str(), number);
            status = 2;
            break;
        }
        const std::uint32_t* pixels =
            stage.DrawOverWater([&creature](const CreatureSprites& sprites) { DrawGenome(creature, sprites); });
        std::string writeError;
        if (!WriteScreenshotFile((output / (name + ".png")).string().c_str(), pixels, side, side, writeError)) {
            std::fprintf(stderr, "cannot write %s\n", writeError.c_str());
            status = 1;
        }
    }

    return status;
}
