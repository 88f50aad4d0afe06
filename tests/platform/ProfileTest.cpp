#include "platform/Win32.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

std::string Lookup(const TempFolder& dir, const char* section, const char* key, const char* fallback = "dflt")
{
    char out[64];
    const std::string file = (dir / "main.INI").string();
    GetPrivateProfileStringA(section, key, fallback, out, sizeof out, file.c_str());
    return out;
}

struct ProfileCase {
    const char* contents;
    const char* section;
    const char* key;
    const char* expected;
};

TEST(Profile, ReadsValuesAsTheWindowsReaderDoes)
{
    const ProfileCase cases[] = {
        {"[Screen]\nWidth=800\nHeight=600\n", "Screen", "Width", "800"},
        {"[Screen]\nWidth=800\nHeight=600\n", "Screen", "Height", "600"},
        {"[screen]\nwidth=640\n", "Screen", "Width", "640"},                  // names ignore case
        {"[Screen]\r\nWidth = 1024 \r\n", "Screen", "Width", "1024"},          // blanks and CR trimmed
        {"  [Screen]  \n   Width=12\n", "Screen", "Width", "12"},              // indented lines stand alone
        {"[Screen]\nWidth=1\nWidth=2\n", "Screen", "Width", "1"},              // first match wins
        {"[Screen]\nWidth=1\n[Screen]\nWidth=2\n", "Screen", "Width", "1"},
        {"[Other]\nWidth=5\n[Screen]\nHeight=7\n", "Screen", "Width", "dflt"}, // key in another section
        {"[Screen]\nWidth=\n", "Screen", "Width", ""},                         // present but empty
        {"Width=9\n", "Screen", "Width", "dflt"},                              // no section at all
        {"[Screen]\n; Width=3\nWidth=4\n", "Screen", "Width", "4"},            // comment lines skipped
        {"[Screen]\nWidth=abc\n", "Screen", "Width", "abc"},
    };
    for (const ProfileCase& c : cases) {
        TempFolder dir;
        dir.Write("main.INI", c.contents);
        EXPECT_EQ(Lookup(dir, c.section, c.key), c.expected) << c.contents;
    }
}

TEST(Profile, MissingFileGivesTheDefault)
{
    TempFolder dir;
    EXPECT_EQ(Lookup(dir, "Screen", "Width", "400"), "400");
}

TEST(Profile, LongValuesAreCutToTheBuffer)
{
    TempFolder dir;
    dir.Write("main.INI", "[Screen]\nWidth=" + std::string(100, '7') + "\n");
    char out[8];
    const std::string file = (dir / "main.INI").string();
    EXPECT_EQ(GetPrivateProfileStringA("Screen", "Width", "", out, sizeof out, file.c_str()), 7u);
    EXPECT_STREQ(out, "7777777");
}

// Windows takes the program's names as they are; elsewhere "\\" becomes "/".
#ifdef _WIN32
constexpr const char* MAPPED_FONT_NAME = "Font\\Arial16";
#else
constexpr const char* MAPPED_FONT_NAME = "Font/Arial16";
#endif

TEST(PathSeparators, BackslashesBecomeTheHostSeparatorAndLongNamesAreCut)
{
    char out[16];
    MapPathSeparators("Font\\Arial16", out, sizeof out);
    EXPECT_STREQ(out, MAPPED_FONT_NAME);
    char tiny[5];
    MapPathSeparators("Data\\Cell.TGA", tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "Data");
}

} // namespace
