// Moving a file within and across file systems, and a target that fills up during the copy.
#include "tic/int_copy.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/temp_dir.h"

namespace {

using Names = std::set<std::string>;

// Checks the two ways to bring a file to its destination: int_copy moves it, so the source is gone
// afterwards, while copy_across writes a copy and leaves the source. Both return 1 on success and
// 0 when the source is missing, but a write that fails midway ends the process with code 2. Each
// test gets its own directories `from` and `to`, with the source already written.
class IntCopy : public ::testing::Test {
protected:
    IntCopy()
    {
        std::filesystem::create_directory(tmp / "from");
        std::filesystem::create_directory(tmp / "to");
        write_file(source, content);
    }
    // Must stay ahead of the paths below, which are built from it in order of declaration.
    TempDir tmp;
    std::string source = tmp / "from/FILE.ZIP";
    std::string dest = tmp / "to/FILE.ZIP";
    // 204803 bytes, more than the 64 KiB limit set in the full-disk test; the different ending
    // shows up a copy that lost its tail.
    std::string content = std::string(200 * 1024, 'a') + "end";
};

TEST_F(IntCopy, RenamesWithinFileSystem)
{
    EXPECT_EQ(int_copy(source.c_str(), dest.c_str()), 1);
    EXPECT_EQ(read_file(dest), content);
    EXPECT_EQ(names_in(tmp / "from"), Names{});
}

TEST_F(IntCopy, ReplacesExistingDestination)
{
    write_file(dest, "old");
    EXPECT_EQ(int_copy(source.c_str(), dest.c_str()), 1);
    EXPECT_EQ(read_file(dest), content);
}

TEST_F(IntCopy, MissingSourceFails)
{
    std::string missing = tmp / "from/NONE.ZIP";
    EXPECT_EQ(int_copy(missing.c_str(), dest.c_str()), 0);
    EXPECT_EQ(copy_across(missing.c_str(), dest.c_str()), 0);
    // A failed call must not leave an empty or partial destination behind.
    EXPECT_EQ(names_in(tmp / "to"), Names{});
}

TEST_F(IntCopy, CopyAcrossPutsWholeCopyInPlaceAndLeavesSource)
{
    write_file(dest, "old");
    EXPECT_EQ(copy_across(source.c_str(), dest.c_str()), 1);
    EXPECT_EQ(read_file(dest), content);
    // No temporary file may remain beside the finished copy.
    EXPECT_EQ(names_in(tmp / "to"), Names{"FILE.ZIP"});
    EXPECT_EQ(read_file(source), content);
}

TEST_F(IntCopy, CopyAcrossIntoMissingDirectoryFails)
{
    std::string nowhere = tmp / "none/FILE.ZIP";
    EXPECT_EQ(copy_across(source.c_str(), nowhere.c_str()), 0);
    EXPECT_EQ(read_file(source), content);
}

TEST_F(IntCopy, FullTargetDeletesPartialCopyAndEndsWithCode2)
{
    // The fast style forks at the statement, so the child works on this test's own directory and
    // the checks below see what it left there.
    GTEST_FLAG_SET(death_test_style, "fast");
    write_file(dest, "old");
    // Ignoring SIGXFSZ matters: by default it would kill the child, and the write would never
    // return an error. The limit binds the child only, so the parent can go on writing files.
    EXPECT_EXIT(
        {
            // Files cannot grow beyond 64 KiB: a write fails as on a full disk.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 64 * 1024;
            setrlimit(RLIMIT_FSIZE, &limit);
            copy_across(source.c_str(), dest.c_str());
        },
        ::testing::ExitedWithCode(2), "");
    EXPECT_EQ(names_in(tmp / "to"), Names{"FILE.ZIP"});
    EXPECT_EQ(read_file(dest), "old");
    EXPECT_EQ(read_file(source), content);
}

TEST_F(IntCopy, MovesAcrossFileSystems)
{
    struct stat shm {
    }, here{};
    // An array because mkdtemp writes the final name into it. It is called last in the condition,
    // so a skip leaves no directory behind.
    char pattern[] = "/dev/shm/fendo-copy-XXXXXX";
    if (stat("/dev/shm", &shm) != 0 || stat(tmp.path().c_str(), &here) != 0 ||
        shm.st_dev == here.st_dev || !mkdtemp(pattern))
        GTEST_SKIP() << "no second file system at /dev/shm";
    std::string other = pattern;
    std::string target = other + "/FILE.ZIP";

    EXPECT_EQ(int_copy(source.c_str(), target.c_str()), 1);
    EXPECT_EQ(read_file(target), content);
    EXPECT_EQ(names_in(other), Names{"FILE.ZIP"});
    EXPECT_EQ(names_in(tmp / "from"), Names{});
    // Lies outside `tmp`, so it has to be removed here.
    std::filesystem::remove_all(other);
}

}  // namespace
