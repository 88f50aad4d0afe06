// FNT metrics files: the line scanner on the raw bytes, then the font read
// from the file and text measured and drawn with it (the input's own bytes
// as the text, so every character code and control character is printed).
#include "engine/graphics/BitmapManager.h"
#include "engine/graphics/Device.h"
#include "engine/graphics/Draw2D.h"
#include "engine/services/BitmapFont.h"
#include "engine/services/FontManager.h"
#include "engine/services/TextPrinter.h"
#include "tests/support/TargaFixture.h"
#include "tests/fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr UINT BUFFER_WIDTH = 32;
constexpr UINT BUFFER_HEIGHT = 16;
constexpr std::size_t LONGEST_TEXT = 300; // beyond the printer's own limit

struct Engine {
    Engine()
    {
        FuzzFolder();
        SetD3DDevice(&device);
        SetTextureReferenceSize(BUFFER_WIDTH, BUFFER_HEIGHT);
        bitmaps = new CBitmapResourceAddManager(BITMAP_MANAGER_CAPACITY);
        fonts = new CFontManager(FONT_MANAGER_CAPACITY);
        const std::string page = targa::Solid(32, 16, 0xFFFFFFFFu);
        WriteFuzzFile("Fuzz.TGA", reinterpret_cast<const std::uint8_t*>(page.data()), page.size());
    }
    IDirect3DDevice8 device{BUFFER_WIDTH, BUFFER_HEIGHT};
    CBitmapResourceAddManager* bitmaps = nullptr;
    CFontManager* fonts = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Engine engine;
    const char* text = reinterpret_cast<const char*>(data);
    const char* end = text + size;
    for (const char* line = text; line < end;) {
        GlyphMetricsLine scanned;
        ScanGlyphMetricsLine(line, end, &scanned);
        const void* feed = std::memchr(line, '\n', static_cast<std::size_t>(end - line));
        line = feed ? static_cast<const char*>(feed) + 1 : end;
    }

    WriteFuzzFile("Fuzz.FNT", data, size);
    CBitmapFont font("Fuzz");
    std::string printed(text, size < LONGEST_TEXT ? size : LONGEST_TEXT);
    printed = printed.c_str(); // up to the first zero byte
    MeasureText(&font, printed.c_str());
    engine.device.Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    engine.device.BeginScene();
    BeginDraw2D();
    textMatrix._11 = 1.0f;
    textMatrix._22 = 1.0f;
    PrintText(&font, -0.5f, 0.5f, "%s", printed.c_str());
    PrintText(&font, 0.0f, 0.0f, "%s\t|\n%s", printed.c_str(), printed.c_str());
    EndDraw2D();
    engine.device.EndScene();
    return 0;
}
