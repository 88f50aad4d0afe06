#include "engine/graphics/BitmapManager.h"
#include "engine/graphics/Device.h"
#include "engine/graphics/Texture.h"
#include "engine/services/BitmapFont.h"
#include "engine/services/FontManager.h"
#include "engine/services/TextPrinter.h"
#include "platform/FileIO.h"
#include "tests/support/TargaFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

namespace {

// -- The scanner of one metrics line --------------------------------------

struct ScanCase {
    const char* label;
    std::string text;     // scanned up to its end, never beyond
    std::string beyond;   // bytes placed after the end, which must not be read
    bool parses;
    GlyphMetricsLine expected;
};

void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.label; }

class ScanLine : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanLine, FollowsTheScanFormatWithinTheData)
{
    const ScanCase& c = GetParam();
    const std::string storage = c.text + c.beyond;
    GlyphMetricsLine line{};
    ASSERT_EQ(ScanGlyphMetricsLine(storage.data(), storage.data() + c.text.size(), &line), c.parses);
    if (c.parses) {
        EXPECT_EQ(line.code, c.expected.code);
        EXPECT_EQ(line.x, c.expected.x);
        EXPECT_EQ(line.y, c.expected.y);
        EXPECT_EQ(line.width, c.expected.width);
        EXPECT_EQ(line.height, c.expected.height);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScanLine,
    testing::Values(ScanCase{"Plain", "A = 34 0 11 16\n", "", true, {'A', 34, 0, 11, 16}},
                    ScanCase{"NoSpaces", "A=1 2 3 4", "", true, {'A', 1, 2, 3, 4}},
                    ScanCase{"SpaceCharacter", "  = 0 0 4 19\n", "", true, {' ', 0, 0, 4, 19}},
                    ScanCase{"EqualsCharacter", "= = 1 2 3 4", "", true, {'=', 1, 2, 3, 4}},
                    ScanCase{"HighByte", "\xE9 = 1 2 3 4", "", true, {0xE9, 1, 2, 3, 4}},
                    ScanCase{"SignsAndTrailingText", "A = -5 +6 7 8\r ignored", "", true, {'A', -5, 6, 7, 8}},
                    ScanCase{"WhiteSpaceMayCrossLines", "A =\n1\t2 3 4", "", true, {'A', 1, 2, 3, 4}},
                    // White space is the C library's: space and \t \n \v \f \r, anywhere
                    // in the line; the bytes just outside that range are not.
                    ScanCase{"EveryWhiteSpaceSeparatesMidLine", "A\v=\t1\v2\f3\r\n 4", "", true, {'A', 1, 2, 3, 4}},
                    ScanCase{"FormFeedBeforeTheEquals", "B\f\r= 5 6 7 8", "", true, {'B', 5, 6, 7, 8}},
                    ScanCase{"TabAsTheCharacter", "\t = 1 2 3 4", "", true, {'\t', 1, 2, 3, 4}},
                    ScanCase{"BackspaceIsNoWhiteSpace", "A = 1\b2 3 4", "", false, {}},
                    ScanCase{"ShiftOutIsNoWhiteSpace", "A = 1 2 3\x0e" "4", "", false, {}},
                    ScanCase{"BackspaceBeforeTheEquals", "A\b= 1 2 3 4", "", false, {}},
                    ScanCase{"HugeNumbersSaturate", "A = 99999999999 -99999999999 1 1", "", true,
                             {'A', 2147483647, -2147483647 - 1, 1, 1}},
                    ScanCase{"LastDigitAtTheEnd", "A = 1 2 3 4", "5", true, {'A', 1, 2, 3, 4}},
                    ScanCase{"EndsAfterThreeNumbers", "A = 1 2 3", " 4", false, {}},
                    ScanCase{"EndsBeforeTheEquals", "A ", "= 1 2 3 4", false, {}},
                    ScanCase{"Empty", "", "A = 1 2 3 4", false, {}},
                    ScanCase{"WrongSeparator", "A : 1 2 3 4", "", false, {}},
                    ScanCase{"NotANumber", "A = 1 2 3 x", "", false, {}},
                    ScanCase{"SignWithoutDigits", "A = 1 2 3 -", "", false, {}},
                    ScanCase{"ZeroByteEndsTheInput", std::string("A = 1 2\0 3 4", 12), "", false, {}}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.label); });

// -- Fonts read from files -------------------------------------------------

class BitmapFont : public testing::Test {
protected:
    void SetUp() override
    {
        dir.Enter();
        SetD3DDevice(&device);
        SetTextureReferenceSize(800, 600);
        bitmaps = new CBitmapResourceAddManager(BITMAP_MANAGER_CAPACITY);
    }
    void TearDown() override
    {
        delete fonts;
        delete bitmaps;
        SetD3DDevice(nullptr);
        SetTextureReferenceSize(1, 1);
    }

    void WriteMetrics(const std::string& name, const std::string& text, std::int32_t time = 1000000000)
    {
        dir.Write(name + ".FNT", text);
        ASSERT_EQ(SetFileTimes((name + ".FNT").c_str(), time), 0);
    }
    CFontManager* Fonts()
    {
        if (fonts == nullptr)
            fonts = new CFontManager(FONT_MANAGER_CAPACITY);
        return fonts;
    }

    TempFolder dir;
    IDirect3DDevice8 device{8, 8};
    CBitmapResourceAddManager* bitmaps = nullptr;
    CFontManager* fonts = nullptr;
};

void ExpectGlyph(const GlyphInfo& g, int x, int y, int extentX, int extentY, float advance)
{
    EXPECT_EQ(g.x, x);
    EXPECT_EQ(g.y, y);
    EXPECT_EQ(g.extentX, extentX);
    EXPECT_EQ(g.extentY, extentY);
    EXPECT_EQ(g.advance, advance);
}

bool AllZero(const GlyphInfo* glyphs)
{
    for (int i = 0; i < FONT_GLYPH_COUNT; ++i) {
        const GlyphInfo& g = glyphs[i];
        if (g.x != 0 || g.y != 0 || g.extentX != 0 || g.extentY != 0 || g.advance != 0.0f)
            return false;
    }
    return true;
}

TEST_F(BitmapFont, TwoLinesGiveRecordsAverageWidthAndTallestHeight)
{
    WriteMetrics("T", "A = 0 0 10 16\nB = 10 0 12 14\n");
    CBitmapFont font("T");
    EXPECT_EQ(font.spaceWidth, 11.0f * refWidthInv);
    EXPECT_EQ(font.lineHeight, 16.0f * refHeightInv);
    ExpectGlyph(font.glyphs['A'], 0, 0, 9, 15, 10.0f * refWidthInv);
    ExpectGlyph(font.glyphs['B'], 10, 0, 11, 13, 12.0f * refWidthInv);
    EXPECT_EQ(font.metricsTime, 1000000000);
    ASSERT_NE(font.texture, nullptr);
    EXPECT_STREQ(font.texture->name.get(), "T");
}

struct MetricsCase {
    const char* label;
    std::string text;
    float spaceTexels;  // expected spaceWidth in whole texels
    float heightTexels; // expected lineHeight in whole texels
    unsigned char code; // a glyph to check
    GlyphInfo glyph;    // advance in texels
};

void PrintTo(const MetricsCase& c, std::ostream* out) { *out << c.label; }

class MetricsFile : public BitmapFont, public testing::WithParamInterface<MetricsCase> {};

TEST_P(MetricsFile, ParsesUntilTheFirstBadLineAndNeverPastTheEnd)
{
    const MetricsCase& c = GetParam();
    WriteMetrics("T", c.text);
    CBitmapFont font("T");
    EXPECT_EQ(font.spaceWidth, c.spaceTexels * refWidthInv);
    EXPECT_EQ(font.lineHeight, c.heightTexels * refHeightInv);
    ExpectGlyph(font.glyphs[c.code], c.glyph.x, c.glyph.y, c.glyph.extentX, c.glyph.extentY,
                c.glyph.advance * refWidthInv);
    ExpectGlyph(font.glyphs[0], 0, 0, 0, 0, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MetricsFile,
    testing::Values(
        MetricsCase{"AverageTruncatesToWholeTexels", "A = 0 0 10 16\nB = 10 0 13 16\n", 11, 16, 'B',
                    {10, 0, 12, 15, 13}},
        MetricsCase{"LastLineWithoutLineFeed", "A = 0 0 10 16\nB = 10 0 12 14", 11, 16, 'B', {10, 0, 11, 13, 12}},
        MetricsCase{"FileEndsInsideALine", "A = 0 0 10 16\nB = 10 0 12", 10, 16, 'B', {0, 0, 0, 0, 0}},
        MetricsCase{"BadLineEndsTheParse", "A = 0 0 10 16\nB 10 0 12 14\nC = 1 1 30 30\n", 10, 16, 'C',
                    {0, 0, 0, 0, 0}},
        MetricsCase{"HighCodesNeitherStoreNorCount", "A = 0 0 10 16\n\xE9 = 7 7 40 40\n", 10, 16, 'i',
                    {0, 0, 0, 0, 0}},
        MetricsCase{"RepeatedCharacterKeepsLastCountsTwice", "A = 0 0 10 16\nA = 5 0 20 12\n", 15, 16, 'A',
                    {5, 0, 19, 11, 20}},
        MetricsCase{"CarriageReturnsAreIgnored", "A = 0 0 10 16\r\nB = 10 0 12 14\r\n", 11, 16, 'B',
                    {10, 0, 11, 13, 12}},
        MetricsCase{"SpaceAndEqualsAreGlyphsToo", "  = 0 0 4 19\n= = 4 0 8 19\n", 6, 19, '=', {4, 0, 7, 18, 8}}),
    [](const testing::TestParamInfo<MetricsCase>& info) { return std::string(info.param.label); });

TEST_F(BitmapFont, UnreadableMetricsLeaveAnEmptyFont)
{
    WriteMetrics("Bad", "no glyph here\nA = 0 0 10 16\n");
    CBitmapFont bad("Bad");
    EXPECT_TRUE(AllZero(bad.glyphs.get()));
    EXPECT_EQ(bad.spaceWidth, 0.0f);
    EXPECT_EQ(bad.lineHeight, 0.0f);

    CBitmapFont missing("Missing");
    EXPECT_TRUE(AllZero(missing.glyphs.get()));
    EXPECT_EQ(missing.lineHeight, 0.0f);
    EXPECT_EQ(missing.metricsTime, 0);
    EXPECT_FALSE(missing.LoadMetrics());
    ASSERT_NE(missing.texture, nullptr); // the glyph page still exists, blank
}

TEST_F(BitmapFont, LoadMetricsFromAnotherFileKeepsUnlistedGlyphs)
{
    WriteMetrics("T", "A = 0 0 10 16\nB = 10 0 12 14\n");
    WriteMetrics("U", "B = 1 2 4 8\n");
    CBitmapFont font("T");
    ASSERT_TRUE(font.LoadMetrics("U"));
    ExpectGlyph(font.glyphs['A'], 0, 0, 9, 15, 10.0f * refWidthInv);
    ExpectGlyph(font.glyphs['B'], 1, 2, 3, 7, 4.0f * refWidthInv);
    EXPECT_EQ(font.spaceWidth, 4.0f * refWidthInv);
    EXPECT_EQ(font.lineHeight, 8.0f * refHeightInv);
}

TEST_F(BitmapFont, AFontAskedForTwiceIsReadOnce)
{
    WriteMetrics("T", "A = 0 0 10 16\n");
    CBitmapFont* first = Fonts()->Get("T");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(currentFontManager, fonts);

    // Changed on disk, but a font already present is not read again.
    WriteMetrics("T", "A = 0 0 20 16\n");
    CBitmapFont* second = Fonts()->Get("T");
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->refCount, 1);
    EXPECT_EQ(first->glyphs['A'].extentX, 9);
    EXPECT_EQ(first->texture->refCount, 0); // the glyph page was asked for once

    // A name differing in case is another font.
    EXPECT_NE(Fonts()->Get("t"), first);
}

TEST_F(BitmapFont, RefreshRereadsOnlyANewerMetricsFile)
{
    WriteMetrics("T", "A = 0 0 10 16\n", 1000000000);
    CBitmapFont* font = Fonts()->Get("T");

    // New contents with the same time: nothing is read.
    WriteMetrics("T", "A = 0 0 20 16\n", 1000000000);
    EXPECT_EQ(Fonts()->RefreshAll(), 1u);
    EXPECT_EQ(font->glyphs['A'].extentX, 9);

    // An older time is recorded but not read.
    WriteMetrics("T", "A = 0 0 30 16\n", 999999000);
    EXPECT_FALSE(font->Refresh());
    EXPECT_EQ(font->metricsTime, 999999000);
    EXPECT_EQ(font->glyphs['A'].extentX, 9);

    // Saved again later: the next activation re-reads it.
    WriteMetrics("T", "A = 0 0 40 16\n", 1000000500);
    EXPECT_TRUE(font->Refresh());
    EXPECT_EQ(font->metricsTime, 1000000500);
    EXPECT_EQ(font->glyphs['A'].extentX, 39);

    // A vanished file cannot be timed: nothing changes.
    std::filesystem::remove(dir / "T.FNT");
    EXPECT_FALSE(font->Refresh());
    EXPECT_EQ(font->metricsTime, 1000000500);
    EXPECT_EQ(font->glyphs['A'].extentX, 39);
}

TEST_F(BitmapFont, TheManagerOwnsThePrinterStateAndReleasesTheGlyphPages)
{
    WriteMetrics("T", "A = 0 0 10 16\n");
    textMatrix._11 = 3.0f;
    CBitmapFont* font = Fonts()->Get("T");
    CTexture* page = font->texture;
    EXPECT_EQ(textMatrix._11, 1.0f); // set up as identity
    EXPECT_EQ(textMatrix._41, 0.0f);

    delete fonts;
    fonts = nullptr;
    EXPECT_EQ(currentFontManager, nullptr);
    EXPECT_EQ(page->refCount, -1); // handed back once to the bitmap manager
}

TEST(ShippedFont, HasEveryPrintableCharacterInOneLineHeight)
{
    const float savedWidthInv = refWidthInv;
    const float savedHeightInv = refHeightInv;
    SetTextureReferenceSize(800, 600);
    TempFolder dir;
    std::filesystem::current_path(std::filesystem::path(SWIMLAB_SOURCE_DIR) / "Data");
    {
        CBitmapFont font("Font/Arial16");
        ASSERT_GT(font.lineHeight, 0.0f);
        const int lineTexels = font.glyphs['A'].extentY + 1;
        EXPECT_GE(lineTexels, 16);
        EXPECT_LE(lineTexels, 20);
        EXPECT_EQ(font.lineHeight, static_cast<float>(lineTexels) * refHeightInv);
        for (int c = 33; c <= 126; ++c) {
            SCOPED_TRACE(c);
            const GlyphInfo& g = font.glyphs[c];
            EXPECT_GT(g.advance, 0.0f);
            EXPECT_EQ(g.extentY + 1, lineTexels);
            EXPECT_EQ(g.advance, static_cast<float>(g.extentX + 1) * refWidthInv);
        }
        EXPECT_GT(font.spaceWidth, 0.0f);
    }
    refWidthInv = savedWidthInv;
    refHeightInv = savedHeightInv;
}

} // namespace
