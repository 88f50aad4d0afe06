// Draws the program's icon through the engine, headless on its own square
// device: one creature with eight fins on a disc of pond water, transparent
// outside the disc, written as an RGBA PNG:
//   make_icon <Data folder> <side in pixels> <output.png>
#include "creature/Creature.h"
#include "creature/Member.h"
#include "engine/services/Angle.h"
#include "tools/CreatureStage.h"

#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int ICON_FINS = 8;
constexpr float ICON_CREATURE_SIZE = 1.0f;
constexpr float ICON_FIN_POWER = 1.2f;
constexpr float ICON_SCALE = 7.5f;         // the creature magnified to fill the disc
constexpr float ICON_HEADING = 0.4f;       // radians
constexpr float DISC_RADIUS = 0.5f;        // of the side

void DrawIconCreature(const CreatureSprites& sprites)
{
    CCreature creature;
    creature.SetSize(ICON_CREATURE_SIZE);
    creature.colour[0] = 1.0f;
    creature.colour[1] = 0.6f;
    creature.colour[2] = 0.35f;
    creature.colour[3] = 1.0f;
    for (int i = 0; i < ICON_FINS; ++i) {
        CFin fin;
        fin.SetAngle(TWO_PI * static_cast<float>(i) / static_cast<float>(ICON_FINS));
        fin.SetPower(ICON_FIN_POWER);
        creature.AddMember(fin);
    }
    D3DXMATRIX scale, turn;
    D3DXMatrixScaling(&scale, ICON_SCALE, ICON_SCALE, 1.0f);
    D3DXMatrixRotationYawPitchRoll(&turn, 0.0f, 0.0f, ICON_HEADING);
    D3DXMatrixMultiply(&turn, &turn, &scale);
    float heldPhase = 0.0f; // the icon's creature is not held
    creature.Draw(sprites, heldPhase, &turn);
}

// Pixels whose centre lies outside the disc become transparent, those on its
// rim partly so (coverage from 4 × 4 samples).
std::vector<unsigned char> CutDisc(const std::uint32_t* pixels, int side)
{
    std::vector<unsigned char> rgba(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
    constexpr int SAMPLES = 4;
    const float radius = DISC_RADIUS * static_cast<float>(side);
    const float centre = static_cast<float>(side) / 2.0f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int inside = 0;
            for (int sy = 0; sy < SAMPLES; ++sy)
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    const float dx = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / SAMPLES - centre;
                    const float dy = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / SAMPLES - centre;
                    inside += dx * dx + dy * dy <= radius * radius ? 1 : 0;
                }
            const std::uint32_t p = pixels[y * side + x];
            unsigned char* out = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
                                        static_cast<std::size_t>(x)) * 4];
            out[0] = static_cast<unsigned char>(p >> 16);
            out[1] = static_cast<unsigned char>(p >> 8);
            out[2] = static_cast<unsigned char>(p);
            out[3] = static_cast<unsigned char>(inside * 255 / (SAMPLES * SAMPLES));
        }
    return rgba;
}

} // namespace

int main(int argc, char** argv)
{
    const int side = argc == 4 ? std::atoi(argv[2]) : 0;
    if (side < MIN_STAGE_SIDE || side > MAX_STAGE_SIDE) {
        std::fprintf(stderr, "usage: %s <Data folder> <side %d ... %d> <output.png>\n", argv[0], MIN_STAGE_SIDE, MAX_STAGE_SIDE);
        return 2;
    }
    const std::string output = std::filesystem::absolute(argv[3]).string();
    if (!CreatureStage::EnterDataFolder(argv[1]))
        return 1;

    CreatureStage stage(side);
    const std::vector<unsigned char> rgba = CutDisc(stage.DrawOverWater(DrawIconCreature), side);
    const bool written = stbi_write_png(output.c_str(), side, side, 4, rgba.data(), side * 4) != 0;

    if (!written) {
        std::fprintf(stderr, "cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
