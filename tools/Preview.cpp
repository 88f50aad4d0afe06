// Draws a sheet of creatures and text through the engine, headless on its own
// 800 × 600 device, and writes it as a PNG:
//   preview <Data folder> <output.png>
// Rows: living creatures with 1 … 16 fins (some flapping); several sizes;
// dead creatures and a held one; the hall's tiles with finished creatures;
// a goal with its label; head-up text at both scales.
#include "creature/Creature.h"
#include "creature/CreatureDraw.h"
#include "creature/Member.h"
#include "engine/graphics/BitmapManager.h"
#include "engine/graphics/Device.h"
#include "engine/graphics/Draw2D.h"
#include "engine/graphics/MatrixOps.h"
#include "engine/graphics/RenderStateCache.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "engine/services/FontManager.h"
#include "engine/services/TextPrinter.h"
#include "platform/portable/Screenshot.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr UINT SHEET_WIDTH = 800;
constexpr UINT SHEET_HEIGHT = 600;
constexpr D3DCOLOR WATER_TEAL = 0xFF141E1E;

struct Tint {
    float r, g, b;
};

CCreature MakeCreature(float size, Tint tint, int fins, float firstAngle, float power, float activity)
{
    CCreature creature;
    creature.SetSize(size);
    creature.colour[0] = tint.r;
    creature.colour[1] = tint.g;
    creature.colour[2] = tint.b;
    creature.colour[3] = 1.0f;
    for (int i = 0; i < fins; ++i) {
        CFin fin;
        fin.SetAngle(firstAngle + TWO_PI * static_cast<float>(i) / static_cast<float>(fins));
        fin.SetPower(power + 0.15f * static_cast<float>(i % 3));
        fin.activity = (i % 2 == 0) ? activity : 0.0f;
        creature.AddMember(fin);
    }
    return creature;
}

void Place(CCreature* creature, float x, float y, float heading)
{
    SetRotationKeepTranslation(&creature->transform, 0.0f, 0.0f, heading);
    creature->transform._41 = x;
    creature->transform._42 = y;
}

void DrawSheet(CBitmapFont* font, CSprite* goalSprite, CSprite* cellBkgSprite, const CreatureSprites& parts)
{
    float heldPhase = 0.0f;
    const Tint tints[] = {{1.0f, 0.55f, 0.5f}, {0.5f, 1.0f, 0.6f}, {0.55f, 0.7f, 1.0f},
                          {1.0f, 1.0f, 0.5f},  {0.8f, 0.5f, 1.0f}, {1.0f, 1.0f, 1.0f}};

    // Fin counts at size 1, every other fin mid-flap.
    const int finCounts[] = {1, 3, 5, 8, 12, 16};
    for (int i = 0; i < 6; ++i) {
        CCreature c = MakeCreature(1.0f, tints[i], finCounts[i], 0.3f * static_cast<float>(i), 0.6f, 1.2f);
        Place(&c, -0.4f + 0.16f * static_cast<float>(i), 0.36f, 0.0f);
        c.Draw(parts, heldPhase);
    }

    // Sizes.
    const float sizes[] = {0.5f, 1.0f, 2.0f, 3.5f};
    const float sizeX[] = {-0.42f, -0.33f, -0.18f, 0.08f};
    for (int i = 0; i < 4; ++i) {
        CCreature c = MakeCreature(sizes[i], tints[(i + 2) % 6], 6 + i, 0.5f, 1.0f, 0.0f);
        Place(&c, sizeX[i], 0.16f, 0.2f * static_cast<float>(i));
        c.Draw(parts, heldPhase);
    }

    // Dead ones, then held creatures: each draw advances the shared wiggle
    // phase, so the three show successive moments of it.
    for (int i = 0; i < 3; ++i) {
        CCreature c = MakeCreature(0.8f + 0.6f * static_cast<float>(i), tints[i * 2], 5 + 3 * i, 0.1f, 1.0f, 0.0f);
        c.SetEnergy(0.0f);
        Place(&c, -0.42f + 0.12f * static_cast<float>(i), -0.06f, 0.0f);
        c.Draw(parts, heldPhase);
    }
    for (int i = 0; i < 3; ++i) {
        CCreature c = MakeCreature(1.2f, tints[1], 9, 0.0f, 1.2f, 0.0f);
        c.held = true;
        Place(&c, -0.02f + 0.1f * static_cast<float>(i), -0.06f, 0.0f);
        c.Draw(parts, heldPhase);
    }

    // A full goal, drawn at half its image size, with its label.
    D3DXMATRIX goal;
    D3DXMatrixTranslation(&goal, 0.33f, -0.06f, 0.0f);
    SetUniformScale2D(&goal, 10000.0f * 0.00005f);
    SetWorldTransform(goal);
    goalSprite->Draw();
    textColor = 0xFF0000FF | (0x80u << 8);
    const float labelWidth = MeasureText(font, "GOAL");
    PrintText(font, 0.33f - labelWidth / 2.0f, -0.06f + font->lineHeight / 2.0f, "GOAL");

    // The hall: tiles of 80 × 60 pixels with finished creatures at rest.
    cellBkgSprite->SetSize(0.1f, 0.1f);
    cellBkgSprite->blendMode = BLEND_ALPHA;
    for (int corner = 0; corner < SPRITE_CORNERS; ++corner)
        cellBkgSprite->SetCornerAlpha(corner, 150);
    for (int i = 0; i < 6; ++i) {
        D3DXMATRIX cell;
        D3DXMatrixTranslation(&cell, -0.45f + 0.1f * static_cast<float>(i), -0.25f, 0.0f);
        SetWorldTransform(cell);
        cellBkgSprite->Draw();
        CCreature c = MakeCreature(0.6f + 0.2f * static_cast<float>(i), tints[i], 4 + 2 * i, 0.2f, 0.8f, 0.0f);
        c.Draw(parts, heldPhase, &cell);
    }

    // Text: hover information at half scale, head-up lines at both scales.
    SetUniformScale2D(&textMatrix, 0.5f);
    textColor = 0xFFFFFF00;
    PrintText(font, 0.2f, 0.22f, "Energy: %.2f\nWeight:%.2f", 8123.45, 1.25);
    SetUniformScale2D(&textMatrix, 1.0f);
    textColor = 0xFFFFFFFF;
    PrintText(font, 0.16f, -0.25f, "The quick brown fox\njumps over the lazy dog.\n0123456789 !?()[]{}%%&@#");

    const float y0 = font->lineHeight - 0.5f;
    const float hL = 0.5f * font->lineHeight;
    textColor = 0xFF404040;
    PrintText(font, -0.5f, y0, "Preprocess..please wait: %d%%", 35);
    PrintText(font, -0.25f, y0 - 0.002f, ".............");
    textColor = 0xFF804040;
    PrintText(font, -0.25f, y0 - 0.002f, "......");
    textColor = 0xFF404040;
    PrintText(font, -0.25f, y0 + 2.0f * font->lineHeight, "Play !!");
    SetUniformScale2D(&textMatrix, 0.5f);
    PrintText(font, 0.0f, y0, "Esc to break preprocess");
    PrintText(font, 0.25f, y0, "Page Up/Down Render Freq:%d", 50);
    PrintText(font, 0.0f, y0 + hL, "Rick click to grab");
    PrintText(font, 0.0f, y0 - hL, "Left Mouse button + Move/wheel to move/zoom");
    SetUniformScale2D(&textMatrix, 1.0f);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <Data folder> <output.png>\n", argv[0]);
        return 2;
    }
    const std::string output = std::filesystem::absolute(argv[2]).string();
    std::error_code error;
    std::filesystem::current_path(argv[1], error);
    if (error) {
        std::fprintf(stderr, "cannot enter %s\n", argv[1]);
        return 1;
    }

    IDirect3DDevice8* device = new IDirect3DDevice8(SHEET_WIDTH, SHEET_HEIGHT);
    SetD3DDevice(device);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);

    SetTextureReferenceSize(SHEET_WIDTH, SHEET_HEIGHT);
    auto* bitmaps = new CBitmapResourceAddManager(BITMAP_MANAGER_CAPACITY);
    auto* fonts = new CFontManager(FONT_MANAGER_CAPACITY);
    CBitmapFont* font = fonts->Get("Font\\Arial16");
    auto* goalSprite = new CSprite("Goal");
    goalSprite->blendMode = BLEND_ADDITIVE;
    auto* cellBkgSprite = new CSprite("CellBkg");
    CreatureSprites parts = LoadCreatureSprites();

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // A strip of water colour, to judge the additive images on it too.
    const D3DRECT water = {0, 330, static_cast<LONG>(SHEET_WIDTH), 400};
    device->Clear(1, &water, D3DCLEAR_TARGET, WATER_TEAL, 1.0f, 0);
    device->BeginScene();
    BeginDraw2D();
    DrawSheet(font, goalSprite, cellBkgSprite, parts);
    EndDraw2D();
    device->EndScene();

    std::string writeError;
    const bool written = WriteScreenshotFile(output.c_str(), device->BackBufferPixels(),
                                             static_cast<int>(SHEET_WIDTH), static_cast<int>(SHEET_HEIGHT), writeError);

    ReleaseCreatureSprites(parts);
    delete cellBkgSprite;
    delete goalSprite;
    delete fonts;
    delete bitmaps;
    SetD3DDevice(nullptr);
    device->Release();
    if (!written) {
        std::fprintf(stderr, "cannot write %s\n", writeError.c_str());
        return 1;
    }
    return 0;
}
