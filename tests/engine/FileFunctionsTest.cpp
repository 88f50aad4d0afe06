#include "engine/services/FileFunctions.h"
#include "engine/services/FileStream.h"
#include "platform/FileIO.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::string Loaded(const std::unique_ptr<char[]>& data, std::size_t size)
{
    return std::string(data.get(), size);
}

} // namespace

TEST(FileFunctions, FileExistsOnlyForReadableFilesWithEitherSeparator)
{
    TempFolder dir;
    dir.Enter();
    dir.Write("plain.txt", "x");
    dir.Write("Font/Arial16.FNT", "a = 1 2 3 4");
    std::filesystem::create_directory(dir / "Folder");
    const struct {
        const char* name;
        bool exists;
    } cases[] = {
        {"plain.txt", true},      {"Font\\Arial16.FNT", true}, {"Font/Arial16.FNT", true},
        {"missing.txt", false},   {"Folder", false},           {"Folder\\", false},
        {"Font\\missing", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
}

TEST(FileFunctions, NamesLongerThan259CharactersDoNotOpen)
{
    TempFolder dir;
    dir.Enter();
    // A long name that would exist if it were cut to 259 characters must not
    // open that other file.
    const std::string cut = std::string(100, 'd') + "\\" + std::string(154, 'n') + ".TGA";
    ASSERT_EQ(cut.size(), 259u);
    dir.Write(std::string(100, 'd') + "/" + std::string(154, 'n') + ".TGA", "x");
    EXPECT_TRUE(FileExists(cut.c_str()));
    EXPECT_FALSE(FileExists((cut + ".TGA").c_str()));
    EXPECT_LT(OpenDescriptor((cut + ".TGA").c_str(), FILE_OPEN_READ_ONLY, 0), 0);
}

TEST(FileFunctions, LoadWholeFileReadsExactBytesUntranslated)
{
    TempFolder dir;
    dir.Enter();
    const std::string contents("line\r\nnext\n\0tail\x1a", 17);
    dir.Write("Font/data.bin", contents);
    dir.Write("empty.bin", "");

    std::unique_ptr<char[]> data;
    std::size_t size = 99;
    ASSERT_TRUE(LoadWholeFile("Font\\data.bin", &data, &size));
    EXPECT_EQ(Loaded(data, size), contents);

    ASSERT_TRUE(LoadWholeFile("empty.bin", &data, &size));
    EXPECT_EQ(size, 0u);

    size = 99;
    data = std::make_unique<char[]>(4);
    EXPECT_FALSE(LoadWholeFile("missing.bin", &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 99u);
    EXPECT_FALSE(LoadWholeFile("Font", &data, &size));
}

TEST(FileFunctions, LoadFilePartsJoinsPrefixNameAndExtension)
{
    TempFolder dir;
    dir.Enter();
    dir.Write("Font/Arial16.FNT", "A = 1 2 3 4\n");
    dir.Write("pre/Arial16.FNT", "prefixed");
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    ASSERT_TRUE(LoadFileParts(nullptr, "Font\\Arial16", ".FNT", &data, &size));
    EXPECT_EQ(Loaded(data, size), "A = 1 2 3 4\n");
    ASSERT_TRUE(LoadFileParts("pre\\", "Arial16", ".FNT", &data, &size));
    EXPECT_EQ(Loaded(data, size), "prefixed");
    EXPECT_FALSE(LoadFileParts(nullptr, "Font\\Arial16", ".TGA", &data, &size));
}

TEST(FileFunctions, JoinFileNameTreatsNullAsEmptyAndCutsToTheBuffer)
{
    char buffer[16];
    JoinFileName(buffer, sizeof buffer, nullptr, "Font\\Arial16", ".FNT");
    EXPECT_STREQ(buffer, "Font\\Arial16.FN"); // 16 characters do not fit in 16 bytes
    char wide[32];
    JoinFileName(wide, sizeof wide, nullptr, "Font\\Arial16", ".FNT");
    EXPECT_STREQ(wide, "Font\\Arial16.FNT");
    JoinFileName(wide, sizeof wide, "a", nullptr, nullptr);
    EXPECT_STREQ(wide, "a");

    char guarded[8] = {'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z'};
    JoinFileName(guarded, 5, "pre", "name", ".ext");
    EXPECT_STREQ(guarded, "pren");
    EXPECT_EQ(guarded[5], 'z');
    JoinFileName(guarded, 0, "pre", "name", ".ext");
    EXPECT_EQ(guarded[0], 'p');
}

TEST(FileFunctions, FormatBoundedAlwaysTerminatesAndNeverWritesPastTheSize)
{
    char buffer[8];
    std::memset(buffer, 'z', sizeof buffer);
    FormatBounded(buffer, 6, "%d-%s", 12345, "abc");
    EXPECT_STREQ(buffer, "12345");
    EXPECT_EQ(buffer[6], 'z');
    FormatBounded(buffer, sizeof buffer, "%s", "ok");
    EXPECT_STREQ(buffer, "ok");
    FormatBounded(buffer, 1, "%s", "anything");
    EXPECT_STREQ(buffer, "");
}

TEST(FileFunctions, ModificationTimesAndChangeDetection)
{
    TempFolder dir;
    dir.Enter();
    dir.Write("Sub/image.TGA", "x");
    constexpr std::int32_t stamp = 1000000000;
    ASSERT_EQ(SetFileTimes("Sub\\image.TGA", stamp), 0);
    EXPECT_EQ(FileModificationTime("Sub\\image.TGA"), stamp);
    EXPECT_EQ(FileModificationTime("missing.TGA"), 0);

    const struct {
        std::int32_t previous;
        bool changed;
    } cases[] = {{stamp, false}, {stamp - 1, true}, {stamp + 50, false}, {0, true}};
    for (const auto& c : cases) {
        std::int32_t seen = 7;
        EXPECT_EQ(FileChangedSince("Sub\\image.TGA", c.previous, &seen), c.changed) << c.previous;
        EXPECT_EQ(seen, stamp) << "the time is stored whether or not it changed";
    }
    std::int32_t untouched = 7;
    EXPECT_FALSE(FileChangedSince("missing.TGA", 0, &untouched));
    EXPECT_EQ(untouched, 7);
}

TEST(FileStream, SizeKeepsThePositionAndTheHandleOwnsTheStream)
{
    TempFolder dir;
    dir.Enter();
    {
        CStreamHandle writer;
        // The folder does not exist yet.
        EXPECT_FALSE(writer.Open("Out\\made.bin", FILE_OPEN_WRITE_ONLY | FILE_OPEN_CREATE | FILE_OPEN_TRUNCATE));
        EXPECT_EQ(writer.stream, nullptr);
        std::filesystem::create_directory(dir / "Out");
        ASSERT_TRUE(writer.Open("Out\\made.bin", FILE_OPEN_WRITE_ONLY | FILE_OPEN_CREATE | FILE_OPEN_TRUNCATE));
        EXPECT_EQ(writer.stream->Write("0123456789", 10), 10);
    }
    EXPECT_EQ(dir.Read("Out/made.bin"), "0123456789");

    CFileStream stream;
    EXPECT_FALSE(stream.IsOpen());
    ASSERT_GE(stream.Open("Out\\made.bin", FILE_OPEN_READ_ONLY | FILE_OPEN_UNTRANSLATED, 0), 0);
    EXPECT_EQ(stream.Seek(3, FILE_SEEK_START), 3);
    EXPECT_EQ(stream.Size(), 10);
    EXPECT_EQ(stream.Tell(), 3);
    char bytes[4] = {};
    EXPECT_EQ(stream.Read(bytes, 3), 3);
    EXPECT_STREQ(bytes, "345");
    EXPECT_EQ(stream.Seek(-2, FILE_SEEK_END), 8);
    EXPECT_EQ(stream.Seek(1, FILE_SEEK_CURRENT), 9);
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.Read(bytes, 1), -1);
    EXPECT_EQ(stream.Tell(), -1);
}
