// Targa decoding through the utility library: a table of tiny files, each
// decoding to known pixels or refused with no texture.
#include "platform/portable/TgaCheck.h"
#include "platform/d3dx8.h"
#include "tests/support/TargaFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Pixels = std::vector<std::uint32_t>;

// An image written by the reference encoder: bottom-left origin, optionally
// run-length encoded. Pixels are 0xAARRGGBB, rows from the top.
std::string StbTarga(int w, int h, int comp, const Pixels& pixels, bool rle)
{
    std::vector<unsigned char> bytes;
    for (const std::uint32_t p : pixels) {
        const unsigned char r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF, a = p >> 24;
        if (comp == 1) {
            bytes.push_back(r);
        } else {
            bytes.insert(bytes.end(), {r, g, b});
            if (comp == 4)
                bytes.push_back(a);
        }
    }
    std::string out;
    const int saved = stbi_write_tga_with_rle;
    stbi_write_tga_with_rle = rle ? 1 : 0;
    stbi_write_tga_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
        &out, w, h, comp, bytes.data());
    stbi_write_tga_with_rle = saved;
    return out;
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (const int v : values)
        out += static_cast<char>(v);
    return out;
}

std::string RawPacket(int count) { return Bytes({count - 1}); }
std::string RunPacket(int count) { return Bytes({0x80 | (count - 1)}); }

constexpr int TOP = targa::ORIGIN_TOP;
constexpr int RIGHT_TO_LEFT = 0x10;

struct Decoded {
    HRESULT hr;
    IDirect3DTexture8* texture;
};

class Tga : public testing::Test {
protected:
    Decoded Load(const std::string& bytes, D3DFORMAT format = D3DFMT_UNKNOWN, UINT width = D3DX_DEFAULT,
                 UINT height = D3DX_DEFAULT, UINT levels = 1)
    {
        dir.Write("image.tga", bytes);
        IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
        const HRESULT hr = D3DXCreateTextureFromFileExA(&dev, (dir / "image.tga").string().c_str(), width, height, levels, 0,
                                                        format, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE,
                                                        0, nullptr, nullptr, &texture);
        return {hr, texture};
    }

    static Pixels Texels(IDirect3DTexture8* texture)
    {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
        Pixels out(desc.Width * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(out.data() + y * desc.Width, static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch,
                        desc.Width * 4);
        texture->UnlockRect(0);
        return out;
    }

    TempFolder dir;
    IDirect3DDevice8 dev{8, 8};
};

const Pixels TRANSLUCENT_IMAGE = {0xFF102030, 0x80405060, 0x40708090, //
                       0x00A0B0C0, 0xFFFFFFFF, 0x7F000000};
const Pixels OPAQUE_IMAGE = {0xFF102030, 0xFF405060, 0xFF708090, //
                        0xFFA0B0C0, 0xFFFFFFFF, 0xFF000000};

} // namespace

TEST_F(Tga, DecodesEveryKindWeReadToKnownPixels)
{
    // Hand-made files: pixels as the file stores them (B, G, R[, A]).
    auto px24 = [](std::uint32_t p) { return targa::Pixel(p, 24); };
    auto px32 = [](std::uint32_t p) { return targa::Pixel(p, 32); };
    std::string topLeft32 = targa::Header(targa::TYPE_TRUE_COLOUR, 3, 2, 32, TOP | 8);
    for (const std::uint32_t p : TRANSLUCENT_IMAGE)
        topLeft32 += px32(p);
    // Run of two, then a raw packet crossing into the second row, then a run.
    const std::string rle24 = targa::Header(targa::TYPE_TRUE_COLOUR_RLE, 3, 2, 24, TOP) + RunPacket(2) +
                              px24(0x112233) + RawPacket(2) + px24(0x445566) + px24(0x778899) + RunPacket(2) + px24(0xAABBCC);
    // Right to left: each row's first stored pixel is its rightmost.
    std::string rightToLeft = targa::Header(targa::TYPE_TRUE_COLOUR, 3, 2, 32, TOP | RIGHT_TO_LEFT | 8);
    std::string rightToLeftBottom = targa::Header(targa::TYPE_TRUE_COLOUR, 3, 2, 32, RIGHT_TO_LEFT | 8);
    for (int row = 0; row < 2; ++row)
        for (int x = 2; x >= 0; --x) {
            rightToLeft += px32(TRANSLUCENT_IMAGE[row * 3 + x]);
            rightToLeftBottom += px32(TRANSLUCENT_IMAGE[(1 - row) * 3 + x]);
        }
    const std::string mapped = targa::Header(targa::TYPE_COLOUR_MAPPED, 3, 1, 8, TOP, 2, 24) + px24(0x010203) +
                               px24(0x040506) + Bytes({1, 0, 1});
    // The map's first entry is index 5: indices 5 and 6 name its two entries.
    const std::string mappedFrom5 = targa::Header(targa::TYPE_COLOUR_MAPPED, 3, 1, 8, TOP, 2, 24, 5) +
                                    px24(0x010203) + px24(0x040506) + Bytes({6, 5, 6});
    const std::string mappedRle32 = targa::Header(9, 3, 1, 8, TOP, 2, 32) + px32(0x80010203) + px32(0xFF040506) +
                                    RunPacket(2) + Bytes({1}) + RawPacket(1) + Bytes({0});
    const std::string greyRle = targa::Header(11, 3, 1, 8, TOP) + RunPacket(2) + Bytes({0x40}) + RawPacket(1) + Bytes({0xC0});
    // An image identifier before the pixels, and a footer after them.
    const std::string withIdAndFooter =
        Bytes({3}) + targa::Header(targa::TYPE_TRUE_COLOUR, 1, 1, 24, TOP).substr(1) + "abc" + px24(0x123456) +
        std::string(26, 'x');
    // The last packet claims more pixels than remain; the rest is ignored.
    const std::string longLastPacket =
        targa::Header(targa::TYPE_TRUE_COLOUR_RLE, 2, 1, 24, TOP) + RunPacket(100) + px24(0x0A0B0C);
    // A raw packet claiming more pixels than remain: only the remaining ones follow.
    const std::string longLastRawPacket =
        targa::Header(targa::TYPE_TRUE_COLOUR_RLE, 3, 1, 24, TOP) + RunPacket(1) + px24(0x010203) + RawPacket(100) +
        px24(0x0A0B0C) + px24(0x0D0E0F);

    const struct {
        const char* name;
        std::string bytes;
        int width, height;
        D3DFORMAT format;
        Pixels pixels;
    } cases[] = {
        {"stb 24-bit", StbTarga(3, 2, 3, TRANSLUCENT_IMAGE, false), 3, 2, D3DFMT_X8R8G8B8, OPAQUE_IMAGE},
        {"stb 24-bit run-length", StbTarga(3, 2, 3, TRANSLUCENT_IMAGE, true), 3, 2, D3DFMT_X8R8G8B8, OPAQUE_IMAGE},
        {"stb 32-bit", StbTarga(3, 2, 4, TRANSLUCENT_IMAGE, false), 3, 2, D3DFMT_A8R8G8B8, TRANSLUCENT_IMAGE},
        {"stb 32-bit run-length", StbTarga(4, 1, 4, {0x80FF0000, 0x80FF0000, 0x80FF0000, 0x01020304}, true), 4, 1,
         D3DFMT_A8R8G8B8, {0x80FF0000, 0x80FF0000, 0x80FF0000, 0x01020304}},
        {"stb greyscale", StbTarga(2, 1, 1, {0x00100000, 0x00F00000}, false), 2, 1, D3DFMT_X8R8G8B8,
         {0xFF101010, 0xFFF0F0F0}},
        {"top-left 32-bit", topLeft32, 3, 2, D3DFMT_A8R8G8B8, TRANSLUCENT_IMAGE},
        {"hand-made run-length 24-bit", rle24, 3, 2, D3DFMT_X8R8G8B8,
         {0xFF112233, 0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFFAABBCC}},
        {"right to left, top origin", rightToLeft, 3, 2, D3DFMT_A8R8G8B8, TRANSLUCENT_IMAGE},
        {"right to left, bottom origin", rightToLeftBottom, 3, 2, D3DFMT_A8R8G8B8, TRANSLUCENT_IMAGE},
        {"colour-mapped", mapped, 3, 1, D3DFMT_X8R8G8B8, {0xFF040506, 0xFF010203, 0xFF040506}},
        {"colour map from index 5", mappedFrom5, 3, 1, D3DFMT_X8R8G8B8, {0xFF040506, 0xFF010203, 0xFF040506}},
        {"colour-mapped run-length, 32-bit map", mappedRle32, 3, 1, D3DFMT_A8R8G8B8,
         {0xFF040506, 0xFF040506, 0x80010203}},
        {"greyscale run-length", greyRle, 3, 1, D3DFMT_X8R8G8B8, {0xFF404040, 0xFF404040, 0xFFC0C0C0}},
        {"identifier and footer", withIdAndFooter, 1, 1, D3DFMT_X8R8G8B8, {0xFF123456}},
        {"last packet too long", longLastPacket, 2, 1, D3DFMT_X8R8G8B8, {0xFF0A0B0C, 0xFF0A0B0C}},
        {"last raw packet too long", longLastRawPacket, 3, 1, D3DFMT_X8R8G8B8, {0xFF010203, 0xFF0A0B0C, 0xFF0D0E0F}},
    };
    for (const auto& c : cases) {
        const Decoded d = Load(c.bytes);
        ASSERT_EQ(d.hr, S_OK) << c.name;
        ASSERT_NE(d.texture, nullptr) << c.name;
        D3DSURFACE_DESC desc{};
        d.texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, static_cast<UINT>(c.width)) << c.name;
        EXPECT_EQ(desc.Height, static_cast<UINT>(c.height)) << c.name;
        EXPECT_EQ(desc.Format, c.format) << c.name;
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED) << c.name;
        EXPECT_EQ(d.texture->GetLevelCount(), 1u) << c.name;
        EXPECT_EQ(Texels(d.texture), c.pixels) << c.name;
        d.texture->Release();
    }
}

// Files that lie, are cut short or are of kinds we do not read give no
// texture: never uninitialised pixels, never a huge allocation.
TEST_F(Tga, RefusesMalformedAndUnsupportedFiles)
{
    const std::string header2x2 = targa::Header(targa::TYPE_TRUE_COLOUR, 2, 2, 32, TOP | 8);
    const std::string pixels2x2(16, '\x55');
    const std::string rleHeader = targa::Header(targa::TYPE_TRUE_COLOUR_RLE, 2, 2, 24, TOP);
    const std::string map2 = targa::Pixel(0x010203, 24) + targa::Pixel(0x040506, 24);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header cut", header2x2.substr(0, 11)},
        {"no pixels", header2x2},
        {"one byte short", header2x2 + pixels2x2.substr(1)},
        {"lying size", targa::Header(targa::TYPE_TRUE_COLOUR, 200, 200, 32, TOP | 8) + pixels2x2},
        {"huge", targa::Header(targa::TYPE_TRUE_COLOUR, 65535, 65535, 32, TOP | 8) + pixels2x2},
        {"one wider than the limit",
         targa::Header(targa::TYPE_TRUE_COLOUR, D3DX_MAX_IMAGE_SIDE + 1, 1, 8, TOP) +
             std::string(D3DX_MAX_IMAGE_SIDE + 1, '\0')},
        {"zero height", targa::Header(targa::TYPE_TRUE_COLOUR, 2, 0, 32, TOP | 8) + pixels2x2},
        {"no image data type", targa::Header(0, 2, 2, 32, TOP | 8) + pixels2x2},
        {"unknown type", targa::Header(4, 2, 2, 32, TOP | 8) + pixels2x2},
        {"16-bit colour", targa::Header(targa::TYPE_TRUE_COLOUR, 2, 2, 16, TOP) + pixels2x2},
        {"16-bit grey with alpha", targa::Header(targa::TYPE_GREY, 2, 2, 16, TOP) + pixels2x2},
        {"interleaved", targa::Header(targa::TYPE_TRUE_COLOUR, 2, 2, 32, TOP | 0x40 | 8) + pixels2x2},
        {"true colour with a map",
         targa::Header(targa::TYPE_TRUE_COLOUR, 2, 2, 32, TOP | 8, 2, 24) + map2 + pixels2x2},
        {"colour-mapped without a map", targa::Header(targa::TYPE_COLOUR_MAPPED, 2, 1, 8, TOP) + Bytes({0, 0})},
        {"16-bit map entries",
         targa::Header(targa::TYPE_COLOUR_MAPPED, 2, 1, 8, TOP, 2, 16) + Bytes({0, 0, 0, 0, 0, 0})},
        {"map cut", targa::Header(targa::TYPE_COLOUR_MAPPED, 2, 1, 8, TOP, 2, 24) + map2.substr(0, 4)},
        {"index past the map", targa::Header(targa::TYPE_COLOUR_MAPPED, 2, 1, 8, TOP, 2, 24) + map2 + Bytes({0, 2})},
        {"index below the first entry",
         targa::Header(targa::TYPE_COLOUR_MAPPED, 2, 1, 8, TOP, 2, 24, 5) + map2 + Bytes({5, 4})},
        {"run-length: packets end early", rleHeader + RunPacket(3) + targa::Pixel(0x112233, 24)},
        {"run-length: run value cut", rleHeader + RunPacket(4) + targa::Pixel(0x112233, 24).substr(0, 2)},
        {"run-length: raw packet cut", rleHeader + RawPacket(4) + targa::Pixel(0x112233, 24) + targa::Pixel(0x445566, 24)},
        {"run-length: raw packet past the end, cut before it",
         rleHeader + RunPacket(2) + targa::Pixel(0x112233, 24) + RawPacket(100) + targa::Pixel(0x445566, 24)},
        {"run-length index past the map",
         targa::Header(9, 2, 1, 8, TOP, 2, 24) + map2 + RunPacket(2) + Bytes({7})},
        {"not a Targa file", "\x89PNG\r\n\x1a\n" + std::string(64, '\0')},
    };
    for (const auto& c : cases) {
        const Decoded d = Load(c.bytes);
        EXPECT_TRUE(FAILED(d.hr)) << c.name;
        EXPECT_EQ(d.texture, nullptr) << c.name;
        EXPECT_FALSE(CheckTarga(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(),
                                static_cast<int>(D3DX_MAX_IMAGE_SIDE), nullptr))
            << c.name;
    }
    IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
    EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileExA(&dev, (dir / "missing.tga").string().c_str(), D3DX_DEFAULT, D3DX_DEFAULT,
                                                    1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                    D3DX_FILTER_NONE, 0, nullptr, nullptr, &texture)));
    EXPECT_EQ(texture, nullptr);
}

// A side of exactly the limit is still read.
TEST_F(Tga, AcceptsASideAtTheLimit)
{
    const std::string wide =
        targa::Header(targa::TYPE_GREY, D3DX_MAX_IMAGE_SIDE, 1, 8, TOP) + std::string(D3DX_MAX_IMAGE_SIDE, '\x20');
    const Decoded d = Load(wide);
    ASSERT_EQ(d.hr, S_OK);
    const Pixels texels = Texels(d.texture);
    EXPECT_EQ(texels.size(), D3DX_MAX_IMAGE_SIDE);
    EXPECT_EQ(texels.back(), 0xFF202020u);
    d.texture->Release();
}

// The requested format and size: R8G8B8 becomes X8R8G8B8, an explicit format
// is kept, a size other than the image's is refused (no scaling), and a
// full chain gets the image in level 0.
TEST_F(Tga, HonoursTheRequestedFormatSizeAndLevels)
{
    const std::string image = StbTarga(3, 2, 3, TRANSLUCENT_IMAGE, false);
    Decoded d = Load(image, D3DFMT_R8G8B8);
    ASSERT_EQ(d.hr, S_OK);
    D3DSURFACE_DESC desc{};
    d.texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    d.texture->Release();

    d = Load(image, D3DFMT_A8R8G8B8);
    ASSERT_EQ(d.hr, S_OK);
    d.texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(Texels(d.texture), OPAQUE_IMAGE);
    d.texture->Release();

    d = Load(image, D3DFMT_UNKNOWN, 3, 2, 0);
    ASSERT_EQ(d.hr, S_OK);
    EXPECT_EQ(d.texture->GetLevelCount(), 2u);
    EXPECT_EQ(Texels(d.texture), OPAQUE_IMAGE);
    d.texture->Release();

    d = Load(image, D3DFMT_UNKNOWN, 4, 2);
    EXPECT_TRUE(FAILED(d.hr));
    EXPECT_EQ(d.texture, nullptr);
}

TEST(D3DXCreateTexture, GivesZeroedTexturesWithR8G8B8AsX8R8G8B8)
{
    IDirect3DDevice8 dev(8, 8);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(&dev, 16, 4, 0, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
    EXPECT_EQ(texture->GetLevelCount(), 5u); // 16×4 … 1×1
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Height, 4u);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(static_cast<const DWORD*>(locked.pBits)[i], 0u);
    texture->UnlockRect(0);
    texture->Release();
    EXPECT_TRUE(FAILED(D3DXCreateTexture(&dev, 0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)));
    EXPECT_EQ(texture, nullptr);
}
