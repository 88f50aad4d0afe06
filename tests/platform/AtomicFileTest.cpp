// The writer every output goes through: a file written whole or not at all,
// through a temporary of its own next to the target.
#include "platform/AtomicFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

std::set<std::string> Names(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

bool WriteWhole(const std::string& target, const std::string& contents, std::string& error)
{
    CAtomicFile file(target);
    if (file.Stream())
        std::fputs(contents.c_str(), file.Stream());
    return file.Commit(error);
}

// The target keeps its old bytes unless a complete new file replaces it, and
// no temporary is left either way.
TEST(AtomicFile, OnlyACommittedFileReplacesTheTargetAndNoTemporaryStays)
{
    TempFolder dir;
    const std::string target = (dir / "run.save").string();
    dir.Write("run.save", "older");
    {
        CAtomicFile file(target);
        ASSERT_NE(file.Stream(), nullptr);
        std::fputs("half of a new save", file.Stream());
    } // dropped without Commit, as when the writer stops half-way
    EXPECT_EQ(dir.Read("run.save"), "older");
    EXPECT_EQ(Names(dir.path), std::set<std::string>{"run.save"});

    std::string error;
    EXPECT_TRUE(WriteWhole(target, "newer", error)) << error;
    EXPECT_EQ(dir.Read("run.save"), "newer");
    EXPECT_EQ(Names(dir.path), std::set<std::string>{"run.save"});
}

// Two writers of one target at once (two runs saving to one file): each has
// its own temporary, both succeed, and the target is the last one whole.
TEST(AtomicFile, TwoWritersOfOneTargetAtOnceEachWriteWhole)
{
    TempFolder dir;
    const std::string target = (dir / "shared.save").string();
    const std::string first(5000, 'a'), second(300, 'b');
    CAtomicFile a(target), b(target);
    ASSERT_NE(a.Stream(), nullptr);
    ASSERT_NE(b.Stream(), nullptr);
    std::fputs(first.c_str(), a.Stream());
    std::fputs(second.c_str(), b.Stream());
    std::string error;
    EXPECT_TRUE(a.Commit(error)) << error;
    EXPECT_EQ(dir.Read("shared.save"), first);
    EXPECT_TRUE(b.Commit(error)) << error;
    EXPECT_EQ(dir.Read("shared.save"), second);
    EXPECT_EQ(Names(dir.path), std::set<std::string>{"shared.save"});
}

struct RefusedTarget {
    const char* name;
    const char* target;   // in the test's folder
    const char* expected; // a part of the error
};

void PrintTo(const RefusedTarget& c, std::ostream* out) { *out << c.name; }

class RefusedTargets : public testing::TestWithParam<RefusedTarget> {};

// A target that cannot be written fails the commit with the reason and
// leaves the folder as it was.
TEST_P(RefusedTargets, FailTheCommitAndLeaveNothing)
{
    const RefusedTarget& c = GetParam();
    TempFolder dir;
    std::filesystem::create_directory(dir / "folder");
    const std::set<std::string> before = Names(dir.path);
    std::string error;
    EXPECT_FALSE(WriteWhole((dir / c.target).string(), "contents", error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(Names(dir.path), before);
    EXPECT_TRUE(Names(dir / "folder").empty());
}

INSTANTIATE_TEST_SUITE_P(AtomicFile, RefusedTargets,
                         testing::Values(RefusedTarget{"AFolder", "folder", "folder: not a regular file"},
                                         RefusedTarget{"InAMissingFolder", "missing/x.save", "missing"}),
                         [](const testing::TestParamInfo<RefusedTarget>& info) { return std::string(info.param.name); });

#ifndef _WIN32
// A device is no file to replace.
TEST(AtomicFile, ADeviceIsRefused)
{
    std::string error;
    EXPECT_FALSE(WriteWhole("/dev/null", "contents", error));
    EXPECT_EQ(error, "/dev/null: not a regular file");
}

// A save written over a symbolic link replaces the file it leads to; the
// link stays a link.
TEST(AtomicFile, ALinkHasTheFileItLeadsToReplaced)
{
    TempFolder dir;
    std::filesystem::create_directory(dir / "saves");
    dir.Write("saves/real.save", "older");
    std::filesystem::create_symlink("saves/real.save", dir / "link.save");
    std::filesystem::create_symlink("link.save", dir / "chain.save");
    std::string error;
    ASSERT_TRUE(WriteWhole((dir / "chain.save").string(), "newer", error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.save"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "chain.save"));
    EXPECT_EQ(dir.Read("saves/real.save"), "newer");
    EXPECT_EQ(Names(dir / "saves"), std::set<std::string>{"real.save"});
}

// A file-size limit fails writes as a full disk does: the write error sticks
// to the stream and the commit reports it instead of renaming part of a file.
TEST(AtomicFile, AWriteThatFailsHalfWayIsReportedAndTheOlderFileKept)
{
    constexpr rlim_t LIMIT_BYTES = 4096;
    TempFolder dir;
    dir.Write("x.save", "older");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = LIMIT_BYTES;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string error;
    const bool committed = WriteWhole((dir / "x.save").string(), std::string(3 * LIMIT_BYTES, 'x'), error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(committed);
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(dir.Read("x.save"), "older");
    EXPECT_EQ(Names(dir.path), std::set<std::string>{"x.save"});
}
#endif

} // namespace
