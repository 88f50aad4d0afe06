#include "engine/graphics/Device.h"
#include "engine/graphics/Texture.h"
#include "platform/FileIO.h"
#include "tests/support/TargaFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class Texture : public testing::Test {
protected:
    void SetUp() override
    {
        dir.Enter();
        SetD3DDevice(&device);
        SetTextureReferenceSize(800, 600);
    }
    void TearDown() override { SetD3DDevice(nullptr); }

    void WriteImage(const std::string& name, const std::string& bytes, std::int32_t time = 1000000000)
    {
        dir.Write(name, bytes);
        SetFileTimes(name.c_str(), time);
    }

    TempFolder dir;
    IDirect3DDevice8 device{800, 600};
};

DWORD Texel(CTexture& texture, int x, int y)
{
    DWORD value = 0;
    if (texture.Lock(false, true)) {
        std::memcpy(&value, texture.PixelAddress(x, y), sizeof value);
        texture.Unlock();
    }
    return value;
}

D3DSURFACE_DESC LevelZero(const CTexture& texture)
{
    D3DSURFACE_DESC desc{};
    texture.d3dTexture->GetLevelDesc(0, &desc);
    return desc;
}

} // namespace

TEST_F(Texture, ReferenceSizeNormalisesPixelSizes)
{
    EXPECT_EQ(refWidthInv, 0.00125f);
    EXPECT_EQ(refHeightInv, 1.0f / 600.0f);
    SetTextureReferenceSize(1, 1);
    CTexture pixels(nullptr, D3DFMT_A8R8G8B8, 64, 32);
    EXPECT_EQ(pixels.normWidth, 64.0f);
    EXPECT_EQ(pixels.normHeight, 32.0f);
    SetTextureReferenceSize(800, 600);
    pixels.UpdateMetrics();
    EXPECT_EQ(pixels.normWidth, 0.08f);
}

TEST_F(Texture, AMissingFileGivesThe16By16Blank)
{
    WriteImage("Cell.TGA", targa::Solid(2, 2, 0xFFFFFFFF));
#ifdef _WIN32
    // Windows finds file names without regard to case, so "cell" is Cell.TGA there.
    const char* missing[] = {"Nothing", "Cell.TGA"};
#else
    const char* missing[] = {"Nothing", "Cell.TGA", "cell"};
#endif
    for (const char* name : missing) {
        CTexture texture(name, D3DFMT_UNKNOWN, -1, -1);
        ASSERT_NE(texture.d3dTexture, nullptr) << name;
        EXPECT_EQ(texture.width, 16) << name;
        EXPECT_EQ(texture.height, 16) << name;
        EXPECT_FLOAT_EQ(texture.normWidth, 0.02f);
        EXPECT_FLOAT_EQ(texture.normHeight, 0.026666667f);
        EXPECT_EQ(LevelZero(texture).Format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(texture.fileTime, 0);
    }
    CTexture unnamed(nullptr, D3DFMT_UNKNOWN, -1, -1);
    EXPECT_EQ(unnamed.d3dTexture, nullptr) << "no name, nothing to load";
    EXPECT_EQ(unnamed.width, 8);
}

TEST_F(Texture, BlankRequestsAreAtLeast8By8WithAFullChain)
{
    WriteImage("Water.TGA", targa::Solid(2, 2, 0xFFFFFFFF));
    CTexture small("Water", D3DFMT_X8R8G8B8, 4, 4);
    EXPECT_EQ(small.width, 8);
    EXPECT_EQ(small.height, 8);
    EXPECT_EQ(small.d3dTexture->GetLevelCount(), 4u);
    EXPECT_EQ(small.fileTime, 0);

    CTexture wide("Water", D3DFMT_A8R8G8B8, 256, 2);
    EXPECT_EQ(wide.width, 256);
    EXPECT_EQ(wide.height, 8);

    const struct {
        D3DFORMAT format;
        int width, height;
    } fromFile[] = {{D3DFMT_X8R8G8B8, 0, 16}, {D3DFMT_X8R8G8B8, 16, -1}, {D3DFMT_UNKNOWN, 16, 16}};
    for (const auto& c : fromFile) {
        CTexture texture("Water", c.format, c.width, c.height);
        EXPECT_EQ(texture.width, 2) << c.width << " x " << c.height;
        EXPECT_EQ(texture.fileTime, 1000000000);
    }
}

TEST_F(Texture, TargaImagesLoadAs32BitPixelsTheRightWayUp)
{
    const std::vector<std::uint32_t> image = {0xFF102030, 0x80405060, 0x40708090, 0x00A0B0C0};
    // Run-length: a run of three red pixels, then three raw ones.
    std::string rle = targa::Header(targa::TYPE_TRUE_COLOUR_RLE, 3, 2, 32, targa::ORIGIN_TOP | 8);
    rle += static_cast<char>(0x82) + targa::Pixel(0xFFFF0000, 32);
    rle += static_cast<char>(0x02) + targa::Pixel(0xFF00FF00, 32) + targa::Pixel(0xFF0000FF, 32) +
           targa::Pixel(0x80FFFFFF, 32);
    std::string grey = targa::Header(targa::TYPE_GREY, 2, 1, 8, targa::ORIGIN_TOP) + "\x10\xF0";
    std::string mapped = targa::Header(targa::TYPE_COLOUR_MAPPED, 2, 1, 8, targa::ORIGIN_TOP, 2, 24) +
                         targa::Pixel(0x00112233, 24) + targa::Pixel(0x00445566, 24) + std::string("\x01\x00", 2);

    const struct {
        const char* name;
        std::string bytes;
        int width, height;
        std::vector<std::uint32_t> expected; // row after row from the top
        std::uint32_t mask;                  // bits that must match
    } cases[] = {
        {"Top32", targa::TrueColour(2, 2, image, 32, true), 2, 2, image, 0xFFFFFFFF},
        {"Bottom32", targa::TrueColour(2, 2, image, 32, false), 2, 2, image, 0xFFFFFFFF},
        {"Top24", targa::TrueColour(2, 2, image, 24, true), 2, 2, image, 0x00FFFFFF},
        {"Bottom24", targa::TrueColour(2, 2, image, 24, false), 2, 2, image, 0x00FFFFFF},
        {"Rle32", rle, 3, 2, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF}, 0xFFFFFFFF},
        {"Grey8", grey, 2, 1, {0x101010, 0xF0F0F0}, 0x00FFFFFF},
        {"Mapped8", mapped, 2, 1, {0x445566, 0x112233}, 0x00FFFFFF},
    };
    for (const auto& c : cases) {
        WriteImage(std::string(c.name) + ".TGA", c.bytes);
        CTexture texture(c.name, D3DFMT_UNKNOWN, -1, -1);
        ASSERT_NE(texture.d3dTexture, nullptr) << c.name;
        EXPECT_EQ(texture.width, c.width) << c.name;
        EXPECT_EQ(texture.height, c.height) << c.name;
        EXPECT_EQ(texture.d3dTexture->GetLevelCount(), 1u) << c.name;
        EXPECT_EQ(texture.fileTime, 1000000000) << c.name;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(Texel(texture, x, y) & c.mask, c.expected[y * c.width + x] & c.mask)
                    << c.name << " at " << x << ", " << y;
    }
}

TEST_F(Texture, NamesWithBackslashesLoadFromSubFolders)
{
    WriteImage("Font/Page.TGA", targa::Solid(4, 2, 0xFF336699));
    CTexture page("Font\\Page", D3DFMT_UNKNOWN, -1, -1);
    EXPECT_EQ(page.width, 4);
    EXPECT_EQ(page.fileTime, 1000000000);
    EXPECT_EQ(Texel(page, 3, 1), 0xFF336699u);
}

TEST_F(Texture, MalformedTargaFilesAreUndecodable)
{
    const std::string header4x4 = targa::Header(targa::TYPE_TRUE_COLOUR, 4, 4, 32, targa::ORIGIN_TOP | 8);
    std::string shortRle = targa::Header(targa::TYPE_TRUE_COLOUR_RLE, 4, 4, 32, targa::ORIGIN_TOP | 8);
    shortRle += static_cast<char>(0x8E) + targa::Pixel(0xFFFFFFFF, 32); // 15 of 16 pixels
    std::string rawPastEnd = targa::Header(targa::TYPE_TRUE_COLOUR_RLE, 2, 1, 32, targa::ORIGIN_TOP | 8);
    rawPastEnd += static_cast<char>(0x01) + targa::Pixel(0xFFFFFFFF, 32); // raw packet of 2, one given
    std::string badIndex = targa::Header(targa::TYPE_COLOUR_MAPPED, 2, 1, 8, targa::ORIGIN_TOP, 2, 24) +
                           targa::Pixel(0, 24) + targa::Pixel(0, 24) + "\x01\x07";

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"Empty", ""},
        {"HeaderCut", header4x4.substr(0, 10)},
        {"NoPixels", header4x4},
        {"PixelsCut", header4x4 + std::string(63, '\x7f')},
        {"Huge", targa::Header(targa::TYPE_TRUE_COLOUR, 60000, 60000, 32, 8) + std::string(64, '\0')},
        {"ZeroWidth", targa::Header(targa::TYPE_TRUE_COLOUR, 0, 4, 32, 8)},
        {"UnknownType", targa::Header(33, 1, 1, 32, 8) + std::string(4, '\0')},
        {"OddDepth", targa::Header(targa::TYPE_TRUE_COLOUR, 1, 1, 7, 0) + std::string(4, '\0')},
        {"RleCut", shortRle},
        {"RleRawCut", rawPastEnd},
        {"IndexOutsideMap", badIndex},
        {"NotTarga", "\x89PNG\r\n\x1a\n" + std::string(64, '\0')},
    };
    for (const auto& c : cases) {
        WriteImage(std::string(c.name) + ".TGA", c.bytes);
        CTexture texture(c.name, D3DFMT_UNKNOWN, -1, -1);
        EXPECT_EQ(texture.d3dTexture, nullptr) << c.name;
        EXPECT_EQ(texture.width, 8) << c.name;
        EXPECT_EQ(texture.height, 8) << c.name;
        EXPECT_EQ(texture.fileTime, 1000000000) << c.name << ": the time is read before decoding";
        EXPECT_FALSE(texture.Lock(true, true)) << c.name;
    }
}

TEST_F(Texture, LocksNestAndKeepTheOuterFlags)
{
    CTexture texture(nullptr, D3DFMT_A8R8G8B8, 8, 8);
    texture.Unlock();
    EXPECT_EQ(texture.lockedBits, nullptr);
    EXPECT_EQ(texture.lockCount, 0);

    ASSERT_TRUE(texture.Lock(false, true));
    EXPECT_TRUE(texture.lockedReadOnly);
    EXPECT_EQ(texture.lockedPitch, 32);
    EXPECT_EQ(texture.levelDesc.Width, 8u);
    EXPECT_EQ(texture.levelDesc.Height, 8u);
    BYTE* bits = texture.lockedBits;
    ASSERT_TRUE(texture.Lock(true, false));
    EXPECT_TRUE(texture.lockedReadOnly) << "a nested lock keeps the outer flags";
    EXPECT_EQ(texture.lockCount, 2);
    EXPECT_EQ(texture.lockedBits, bits);
    texture.Unlock();
    EXPECT_EQ(texture.lockedBits, bits);
    texture.Unlock();
    EXPECT_EQ(texture.lockedBits, nullptr);
    EXPECT_EQ(texture.lockCount, 0);

    ASSERT_TRUE(texture.Lock(true, false));
    EXPECT_FALSE(texture.lockedReadOnly);
    ASSERT_TRUE(texture.Lock(true, true));
    texture.ReleaseDeviceTexture();
    EXPECT_EQ(texture.d3dTexture, nullptr);
    EXPECT_EQ(texture.lockedBits, nullptr) << "no pointer into released pixels is left";
    EXPECT_EQ(texture.lockCount, 0);
    EXPECT_FALSE(texture.Lock(true, true));
}

TEST_F(Texture, PixelsAreWordsAtPitchAndCopiesStopAtTheByteCount)
{
    CTexture texture(nullptr, D3DFMT_A8R8G8B8, 8, 8);
    ASSERT_TRUE(texture.Lock(true, false));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texture.SetPixel(x, y, 0xFF000000u | static_cast<DWORD>(y * 16 + x));
    EXPECT_EQ(texture.PixelAddress(3, 2), texture.lockedBits + 2 * 32 + 12);

    std::vector<DWORD> all(64);
    texture.ReadPixels(all.data(), all.size() * 4);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(all[i], 0xFF000000u | static_cast<DWORD>((i / 8) * 16 + i % 8));

    // A short buffer is filled, never overrun.
    std::vector<DWORD> part(12, 0xDEADBEEF);
    texture.ReadPixels(part.data(), 10 * 4);
    EXPECT_EQ(part[9], 0xFF000011u);
    EXPECT_EQ(part[10], 0xDEADBEEFu);

    const std::vector<DWORD> fill(10, 0x12345678);
    texture.WritePixels(fill.data(), fill.size() * 4);
    texture.ReadPixels(all.data(), all.size() * 4);
    EXPECT_EQ(all[9], 0x12345678u);
    EXPECT_EQ(all[10], 0xFF000012u) << "only the given bytes are written";
    texture.Unlock();

    std::vector<DWORD> unlocked(64, 7);
    texture.ReadPixels(unlocked.data(), unlocked.size() * 4);
    EXPECT_EQ(unlocked[0], 7u) << "no copy without a lock";
}

TEST_F(Texture, RefreshReloadsOnlyWhenTheFileIsNewer)
{
    constexpr std::int32_t loaded = 1000000000;
    WriteImage("Rock.TGA", targa::Solid(2, 2, 0xFF0000FF), loaded);
    CTexture texture("Rock", D3DFMT_UNKNOWN, -1, -1);
    ASSERT_NE(texture.d3dTexture, nullptr);
    static int reloads;
    reloads = 0;
    texture.onReload = [](CTexture*) { reloads += 1; };
    IDirect3DTexture8* first = texture.d3dTexture;

    // Same time, even with other contents: nothing happens.
    WriteImage("Rock.TGA", targa::Solid(4, 2, 0xFF00FF00), loaded);
    EXPECT_FALSE(texture.Refresh());
    EXPECT_EQ(texture.d3dTexture, first);
    EXPECT_EQ(texture.width, 2);

    // Older (restored from a backup): recorded, not reloaded.
    SetFileTimes("Rock.TGA", loaded - 100);
    EXPECT_FALSE(texture.Refresh());
    EXPECT_EQ(texture.fileTime, loaded - 100);
    EXPECT_EQ(texture.width, 2);

    // Newer: reloaded in place.
    SetFileTimes("Rock.TGA", loaded + 100);
    EXPECT_TRUE(texture.Refresh());
    EXPECT_EQ(texture.fileTime, loaded + 100);
    EXPECT_EQ(texture.width, 4);
    EXPECT_EQ(Texel(texture, 3, 1), 0xFF00FF00u);
    EXPECT_EQ(reloads, 1);

    // An undecodable newer file leaves no device texture and the last size.
    WriteImage("Rock.TGA", "garbage", loaded + 200);
    EXPECT_TRUE(texture.Refresh());
    EXPECT_EQ(texture.d3dTexture, nullptr);
    EXPECT_EQ(texture.width, 4);
    EXPECT_EQ(texture.height, 2);

    // Repaired, then removed: the last image stays.
    WriteImage("Rock.TGA", targa::Solid(2, 2, 0xFF0000FF), loaded + 300);
    EXPECT_TRUE(texture.Refresh());
    IDirect3DTexture8* repaired = texture.d3dTexture;
    ASSERT_NE(repaired, nullptr);
    std::filesystem::remove(dir / "Rock.TGA");
    EXPECT_FALSE(texture.Refresh());
    texture.LoadFromFile();
    EXPECT_EQ(texture.d3dTexture, repaired);
    EXPECT_EQ(texture.fileTime, loaded + 300);

    texture.reloadable = false;
    WriteImage("Rock.TGA", targa::Solid(2, 2, 0xFF0000FF), loaded + 400);
    EXPECT_FALSE(texture.Refresh());
    CTexture unnamed(nullptr, D3DFMT_A8R8G8B8, 8, 8);
    EXPECT_FALSE(unnamed.Refresh());
}
