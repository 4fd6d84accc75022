// Kept directory listings: names that this process adds and removes through the file layer
// are seen at once, and changes by another program are seen by the next lookup, whether the
// listing is kept and followed by a watch or the directory is read at each lookup.
#include "dosfs/dir_listing.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "dosfs/dos_append.h"
#include "dosfs/dos_entries.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_resolve.h"
#include "dosfs/replacement_file.h"
#include "support/temp_dir.h"

namespace {

// How lookups follow a directory: by a kept listing with its watch, or by reading the
// directory each time, as where no watch can be had.
enum class Following { watched, read_each_time };

void follow(Following how)
{
    limit_watched_dirs(how == Following::watched ? SIZE_MAX : 0);
}

std::string following_name(Following how)
{
    return how == Following::watched ? "Watched" : "ReadEachTime";
}

// A directory with "Keep.TXT" and "Old.ZIP" whose listing is kept once looked up (when
// watched), and a subdirectory "sub" with "Sub.ZIP".
class DirListingBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        follow(Following::watched);
        write_file(tmp / "Keep.TXT", "k");
        write_file(tmp / "Old.ZIP", "o");
        ASSERT_EQ(mkdir((tmp / "sub").c_str(), 0777), 0);
        write_file(tmp / "sub/Sub.ZIP", "s");
    }
    void TearDown() override { follow(Following::watched); }

    std::optional<std::string> lookup(const std::string& name)
    {
        return dir_name_lookup(tmp.path(), name);
    }
    std::optional<std::string> lookup_in(const std::string& dir, const std::string& name)
    {
        return dir_name_lookup(tmp / dir, name);
    }

    // Another program's calls: straight to the system, past the file layer.
    void other_creates(const std::string& name) { write_file(tmp / name, "x"); }
    void other_removes(const std::string& name) { ASSERT_EQ(unlink((tmp / name).c_str()), 0); }
    void other_renames(const std::string& from, const std::string& to)
    {
        ASSERT_EQ(rename((tmp / from).c_str(), (tmp / to).c_str()), 0);
    }

    TempDir tmp;
};

// The tests that hold on both ways of following a directory.
class DirListingTest : public DirListingBase, public ::testing::WithParamInterface<Following> {
protected:
    void SetUp() override
    {
        DirListingBase::SetUp();
        follow(GetParam());
    }
};

std::string following_param_name(const ::testing::TestParamInfo<Following>& info)
{
    return following_name(info.param);
}

// The changes of this process, each through the file layer.
struct OwnChange {
    const char* what;
    std::function<void(const TempDir&)> make;
    const char* added;    // looked up in another case afterwards: found
    const char* removed;  // looked up afterwards: not found
};

const OwnChange OWN_CHANGES[] = {
    {"none", [](const TempDir&) {}, nullptr, nullptr},
    {"create", [](const TempDir& tmp) { ASSERT_EQ(dos_append(tmp / "New.TIC", "t", 1), 0); },
     "New.TIC", nullptr},
    {"exact create",
     [](const TempDir& tmp) { ASSERT_TRUE(FilePtr(dos_create_exact(tmp / "TK1.TIC", "w"))); },
     "TK1.TIC", nullptr},
    {"rename within",
     [](const TempDir& tmp) { ASSERT_EQ(dos_rename(tmp / "old.zip", tmp / "Moved.ZIP"), 0); },
     "Moved.ZIP", "Old.ZIP"},
    {"rename in from elsewhere",
     [](const TempDir& tmp) {
         write_file(tmp / "sub/In.ZIP", "i");
         ASSERT_EQ(dos_rename(tmp / "sub/In.ZIP", dos_lookup(tmp / "In.ZIP")), 0);
     },
     "In.ZIP", nullptr},
    {"delete", [](const TempDir& tmp) { ASSERT_EQ(dos_remove(tmp / "OLD.ZIP"), 0); }, nullptr,
     "Old.ZIP"},
    {"make a directory", [](const TempDir& tmp) { ASSERT_EQ(dos_mkdir(tmp / "Dir"), 0); }, "Dir",
     nullptr},
    {"replace",
     [](const TempDir& tmp) {
         ReplacementFile file(tmp / "old.zip", "wb");
         ASSERT_TRUE(file.ok());
         ASSERT_EQ(file.commit(), 1);
     },
     "Old.ZIP", nullptr},
    {"finish under a new name",
     [](const TempDir& tmp) {
         ReplacementFile file(tmp / "packet", "wb", Replacing::name);
         ASSERT_TRUE(file.ok());
         ASSERT_EQ(file.commit_new("0000ABCD.PKT"), 1);
     },
     "0000ABCD.PKT", nullptr},
    {"drop a replacement",
     [](const TempDir& tmp) { ASSERT_TRUE(ReplacementFile(tmp / "Keep.TXT", "wb").ok()); }, nullptr,
     nullptr},
};

// `name` with the case of every letter turned.
std::string other_case(std::string name)
{
    for (char& c : name)
        if (std::isalpha(static_cast<unsigned char>(c)))
            c = static_cast<char>(c ^ 0x20);
    return name;
}

// For each own change, on both ways of following: the own change is seen, and so is each
// change another program makes right after or right before an own change.
class OtherProgramTest : public DirListingBase,
                         public ::testing::WithParamInterface<std::tuple<int, Following>> {
protected:
    void SetUp() override
    {
        DirListingBase::SetUp();
        follow(std::get<1>(GetParam()));
    }
    // Another change of ours: a new file, made without a lookup before.
    void own_create(const std::string& name)
    {
        ASSERT_TRUE(FilePtr(dos_create_exact(tmp / name, "w")));
    }
};

TEST_P(OtherProgramTest, NextLookupSeesTheChangesOfAnotherProgram)
{
    const OwnChange& own = OWN_CHANGES[std::get<0>(GetParam())];

    // A lookup keeps the listing; the own change follows, then at once the other program's.
    EXPECT_EQ(lookup("NEW.zip"), std::nullopt);
    own.make(tmp);
    other_creates("new.zip");
    EXPECT_EQ(lookup("NEW.ZIP"), std::string("new.zip")) << own.what << ": added in another case";
    if (own.added) {
        EXPECT_EQ(lookup(other_case(own.added)), std::string(own.added)) << own.what;
    }
    if (own.removed) {
        EXPECT_EQ(lookup(own.removed), std::nullopt) << own.what;
    }
    EXPECT_EQ(lookup("KEEP.txt"), std::string("Keep.TXT")) << own.what;

    own_create("Own1.TXT");
    other_removes("Keep.TXT");
    EXPECT_EQ(lookup("keep.txt"), std::nullopt) << own.what << ": removed";
    EXPECT_EQ(lookup("OWN1.txt"), std::string("Own1.TXT")) << own.what;

    own_create("Own2.TXT");
    other_renames("new.zip", "Renamed.zip");
    EXPECT_EQ(lookup("new.ZIP"), std::nullopt) << own.what << ": renamed away";
    EXPECT_EQ(lookup("RENAMED.ZIP"), std::string("Renamed.zip")) << own.what << ": renamed";
    EXPECT_EQ(lookup("own2.txt"), std::string("Own2.TXT")) << own.what;

    // The other program's change comes first, right before one of ours.
    other_creates("Before.ZIP");
    own_create("Own3.TXT");
    EXPECT_EQ(lookup("before.zip"), std::string("Before.ZIP")) << own.what << ": added before";
    EXPECT_EQ(lookup("own3.txt"), std::string("Own3.TXT")) << own.what;
}

std::string own_change_name(const ::testing::TestParamInfo<std::tuple<int, Following>>& info)
{
    std::string name = OWN_CHANGES[std::get<0>(info.param)].what;
    for (char& c : name)
        if (c == ' ')
            c = '_';
    return name + "_" + following_name(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(
    OwnChanges, OtherProgramTest,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(OWN_CHANGES))),
                       ::testing::Values(Following::watched, Following::read_each_time)),
    own_change_name);

TEST_P(DirListingTest, OwnChangesAreSeenAtOnce)
{
    EXPECT_EQ(lookup("a.TXT"), std::nullopt);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(dos_append(tmp / "A.txt", "a", 1), 0);
        EXPECT_EQ(lookup("a.TXT"), std::string("A.txt"));
        ASSERT_EQ(dos_rename(tmp / "a.txt", tmp / "B.txt"), 0);
        EXPECT_EQ(lookup("a.TXT"), std::nullopt);
        EXPECT_EQ(lookup("b.TXT"), std::string("B.txt"));
        ASSERT_EQ(dos_remove(tmp / "b.txt"), 0);
        EXPECT_EQ(lookup("B.TXT"), std::nullopt);
    }
    EXPECT_EQ(names_in(tmp.path()), (std::set<std::string>{"Keep.TXT", "Old.ZIP", "sub"}));
}

TEST_P(DirListingTest, AFailedOwnChangeChangesNothing)
{
    EXPECT_EQ(lookup("old.zip"), std::string("Old.ZIP"));
    EXPECT_NE(dos_rename(tmp / "missing.zip", tmp / "Other.ZIP"), 0);
    EXPECT_NE(dos_remove(tmp / "missing.zip"), 0);
    EXPECT_EQ(lookup("OTHER.zip"), std::nullopt);
    EXPECT_EQ(lookup("old.zip"), std::string("Old.ZIP"));
}

TEST_P(DirListingTest, OfNamesInSeveralCasesTheFirstInByteOrderIsFound)
{
    write_file(tmp / "name.txt", "1");
    write_file(tmp / "NAME.txt", "2");
    write_file(tmp / "Name.TXT", "3");
    EXPECT_EQ(lookup("nAmE.TxT"), std::string("NAME.txt"));
    ASSERT_EQ(dos_remove(tmp / "NAME.txt"), 0);
    EXPECT_EQ(lookup("nAmE.TxT"), std::string("Name.TXT"));
    // Appending reuses the name there; an exact creation makes a new one.
    ASSERT_EQ(dos_append(tmp / "NAME.TXT", "4", 1), 0);
    EXPECT_EQ(read_file(tmp / "Name.TXT"), "34");
    ASSERT_TRUE(FilePtr(dos_create_exact(tmp / "NAME.TXT", "w")));
    EXPECT_EQ(lookup("nAmE.TxT"), std::string("NAME.TXT"));
}

TEST_P(DirListingTest, AnotherProgramsNamesInOtherCasesAreFoundInByteOrder)
{
    EXPECT_EQ(lookup("KEEP.TXT"), std::string("Keep.TXT"));
    other_creates("keep.txt");
    EXPECT_EQ(lookup("KEEP.TXT"), std::string("Keep.TXT"));
    other_creates("KEEP.txt");
    EXPECT_EQ(lookup("keep.TXT"), std::string("KEEP.txt"));
    other_removes("KEEP.txt");
    other_removes("Keep.TXT");
    EXPECT_EQ(lookup("KEEP.TXT"), std::string("keep.txt"));
    other_renames("keep.txt", "KeeP.txt");
    EXPECT_EQ(lookup("KEEP.TXT"), std::string("KeeP.txt"));
}

TEST_P(DirListingTest, AnotherProgramsDirectoriesAreNames)
{
    EXPECT_EQ(lookup("made"), std::nullopt);
    ASSERT_EQ(mkdir((tmp / "Made").c_str(), 0777), 0);
    EXPECT_EQ(lookup("MADE"), std::string("Made"));
    other_renames("Made", "Moved");
    EXPECT_EQ(lookup("made"), std::nullopt);
    EXPECT_EQ(lookup("MOVED"), std::string("Moved"));
    ASSERT_EQ(rmdir((tmp / "Moved").c_str()), 0);
    EXPECT_EQ(lookup("moved"), std::nullopt);
    other_renames("sub", "Sub2");
    EXPECT_EQ(lookup("SUB"), std::nullopt);
    EXPECT_EQ(lookup("sub2"), std::string("Sub2"));
}

TEST_P(DirListingTest, ANameRenamedOverAnotherLeavesOneOfThem)
{
    EXPECT_EQ(lookup("old.zip"), std::string("Old.ZIP"));
    other_renames("Old.ZIP", "Keep.TXT");
    EXPECT_EQ(lookup("old.zip"), std::nullopt);
    EXPECT_EQ(lookup("keep.txt"), std::string("Keep.TXT"));
    EXPECT_EQ(read_file(tmp / "Keep.TXT"), "o");
    other_removes("Keep.TXT");
    EXPECT_EQ(lookup("keep.txt"), std::nullopt);
}

TEST_P(DirListingTest, NamesMovedBetweenDirectoriesByAnotherProgram)
{
    ASSERT_EQ(mkdir((tmp / "unseen").c_str(), 0777), 0);
    write_file(tmp / "unseen/In.ZIP", "i");
    EXPECT_EQ(lookup("in.zip"), std::nullopt);
    EXPECT_EQ(lookup_in("sub", "sub.zip"), std::string("Sub.ZIP"));

    // In from and out to a directory never looked up, and from one looked up to another.
    other_renames("unseen/In.ZIP", "In.ZIP");
    EXPECT_EQ(lookup("IN.ZIP"), std::string("In.ZIP"));
    other_renames("Old.ZIP", "unseen/Old.ZIP");
    EXPECT_EQ(lookup("old.zip"), std::nullopt);
    other_renames("sub/Sub.ZIP", "Sub.ZIP");
    EXPECT_EQ(lookup_in("sub", "sub.zip"), std::nullopt);
    EXPECT_EQ(lookup("sub.zip"), std::string("Sub.ZIP"));
    other_renames("Keep.TXT", "sub/Keep.TXT");
    EXPECT_EQ(lookup("keep.txt"), std::nullopt);
    EXPECT_EQ(lookup_in("sub", "KEEP.TXT"), std::string("Keep.TXT"));
}

// A rename exchange swaps two names, which both stay; the kernel tells it as two moves.
TEST_P(DirListingTest, NamesExchangedByAnotherProgramAreBothThere)
{
    EXPECT_EQ(lookup("old.zip"), std::string("Old.ZIP"));
    EXPECT_EQ(lookup_in("sub", "sub.zip"), std::string("Sub.ZIP"));
    auto exchange = [&](const std::string& a, const std::string& b) {
        return renameat2(AT_FDCWD, (tmp / a).c_str(), AT_FDCWD, (tmp / b).c_str(), RENAME_EXCHANGE);
    };
    if (exchange("Keep.TXT", "Old.ZIP") != 0)
        GTEST_SKIP() << "this file system does not exchange names";
    EXPECT_EQ(lookup("old.zip"), std::string("Old.ZIP"));
    EXPECT_EQ(lookup("keep.txt"), std::string("Keep.TXT"));
    EXPECT_EQ(read_file(tmp / "Old.ZIP"), "k");

    ASSERT_EQ(exchange("Old.ZIP", "sub/Sub.ZIP"), 0);
    EXPECT_EQ(lookup("old.zip"), std::string("Old.ZIP"));
    EXPECT_EQ(lookup_in("sub", "sub.zip"), std::string("Sub.ZIP"));
    EXPECT_EQ(read_file(tmp / "sub/Sub.ZIP"), "k");
}

// What becomes of the looked-up directory "sub" at its path.
struct DirectoryFate {
    const char* what;
    std::function<void(const TempDir&)> make;
    const char* found;  // the name "SUB.ZIP" is found as afterwards, or null
};

void remove_sub(const TempDir& tmp)
{
    ASSERT_EQ(unlink((tmp / "sub/Sub.ZIP").c_str()), 0);
    ASSERT_EQ(rmdir((tmp / "sub").c_str()), 0);
}

// A directory that a fate holds open until the test is over: a directory removed is not gone
// (nor are its watches told) while it is open.
int held_open = -1;

void hold_open(const std::string& dir)
{
    held_open = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held_open, 0);
}

// Another directory at the path "sub", holding "sub.zip".
void make_other_sub(const TempDir& tmp)
{
    ASSERT_EQ(mkdir((tmp / "sub").c_str(), 0777), 0);
    write_file(tmp / "sub/sub.zip", "n");
}

const DirectoryFate DIRECTORY_FATES[] = {
    {"removed", remove_sub, nullptr},
    {"removed and made again",
     [](const TempDir& tmp) {
         remove_sub(tmp);
         make_other_sub(tmp);
     },
     "sub.zip"},
    {"removed while open and made again",
     [](const TempDir& tmp) {
         hold_open(tmp / "sub");
         remove_sub(tmp);
         make_other_sub(tmp);
     },
     "sub.zip"},
    {"renamed away",
     [](const TempDir& tmp) {
         ASSERT_EQ(rename((tmp / "sub").c_str(), (tmp / "gone").c_str()), 0);
     },
     nullptr},
    {"renamed away and another made",
     [](const TempDir& tmp) {
         ASSERT_EQ(rename((tmp / "sub").c_str(), (tmp / "gone").c_str()), 0);
         make_other_sub(tmp);
     },
     "sub.zip"},
    {"renamed away, changed and back",
     [](const TempDir& tmp) {
         ASSERT_EQ(rename((tmp / "sub").c_str(), (tmp / "gone").c_str()), 0);
         ASSERT_EQ(rename((tmp / "gone/Sub.ZIP").c_str(), (tmp / "gone/SUB.zip").c_str()), 0);
         ASSERT_EQ(rename((tmp / "gone").c_str(), (tmp / "sub").c_str()), 0);
     },
     "SUB.zip"},
    {"another renamed over it",
     [](const TempDir& tmp) {
         ASSERT_EQ(unlink((tmp / "sub/Sub.ZIP").c_str()), 0);
         EXPECT_EQ(dir_name_lookup(tmp / "sub", "sub.zip"), std::nullopt);
         hold_open(tmp / "sub");
         ASSERT_EQ(mkdir((tmp / "new").c_str(), 0777), 0);
         write_file(tmp / "new/sub.zip", "n");
         ASSERT_EQ(rename((tmp / "new").c_str(), (tmp / "sub").c_str()), 0);
     },
     "sub.zip"},
    {"its parent renamed away and another made",
     [](const TempDir& tmp) {
         ASSERT_EQ(rename(tmp.path().c_str(), (tmp.path() + ".moved").c_str()), 0);
         ASSERT_EQ(mkdir(tmp.path().c_str(), 0777), 0);
         make_other_sub(tmp);
     },
     "sub.zip"},
};

class DirectoryFateTest : public DirListingBase,
                          public ::testing::WithParamInterface<std::tuple<int, Following>> {
protected:
    void SetUp() override
    {
        DirListingBase::SetUp();
        follow(std::get<1>(GetParam()));
    }
    void TearDown() override
    {
        if (held_open >= 0)
            close(held_open);
        held_open = -1;
        std::filesystem::remove_all(tmp.path() + ".moved");
        DirListingBase::TearDown();
    }
};

TEST_P(DirectoryFateTest, TheListingOfADirectoryGoneFromItsPathIsNotUsed)
{
    const DirectoryFate& fate = DIRECTORY_FATES[std::get<0>(GetParam())];
    EXPECT_EQ(lookup_in("sub", "sub.zip"), std::string("Sub.ZIP"));
    EXPECT_EQ(lookup_in("sub", "other.zip"), std::nullopt);
    fate.make(tmp);
    if (fate.found)
        EXPECT_EQ(lookup_in("sub", "SUB.ZIP"), std::string(fate.found)) << fate.what;
    else
        EXPECT_EQ(lookup_in("sub", "SUB.ZIP"), std::nullopt) << fate.what;
    // Later changes in the directory at the path are followed.
    if (file_exists(tmp / "sub")) {
        other_creates("sub/Later.ZIP");
        EXPECT_EQ(lookup_in("sub", "later.zip"), std::string("Later.ZIP")) << fate.what;
    }
}

std::string fate_name(const ::testing::TestParamInfo<std::tuple<int, Following>>& info)
{
    std::string name = DIRECTORY_FATES[std::get<0>(info.param)].what;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name + "_" + following_name(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(
    Fates, DirectoryFateTest,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(DIRECTORY_FATES))),
                       ::testing::Values(Following::watched, Following::read_each_time)),
    fate_name);

// Two paths of one directory: each sees the changes.
TEST_P(DirListingTest, APathThroughALinkSeesTheSameChanges)
{
    ASSERT_EQ(symlink(tmp.path().c_str(), (tmp / "sub/link").c_str()), 0);
    EXPECT_EQ(lookup("new.zip"), std::nullopt);
    EXPECT_EQ(lookup_in("sub/link", "new.zip"), std::nullopt);
    other_creates("New.ZIP");
    EXPECT_EQ(lookup("new.zip"), std::string("New.ZIP"));
    EXPECT_EQ(lookup_in("sub/link", "new.zip"), std::string("New.ZIP"));
    other_removes("New.ZIP");
    EXPECT_EQ(lookup_in("sub/link", "new.zip"), std::nullopt);
    EXPECT_EQ(lookup("new.zip"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Following, DirListingTest,
                         ::testing::Values(Following::watched, Following::read_each_time),
                         following_param_name);

// The inotify queue of the system's size.
long queued_events_at_most()
{
    FILE* f = std::fopen("/proc/sys/fs/inotify/max_queued_events", "r");
    long most = 0;
    if (f) {
        if (std::fscanf(f, "%ld", &most) != 1)
            most = 0;
        std::fclose(f);
    }
    return most;
}

// More changes than the events queued at most: the changes after the queue was full are lost
// to the watches, and every lookup afterwards still sees them.
TEST_F(DirListingBase, ChangesPastAFullQueueAreSeen)
{
    long most = queued_events_at_most();
    if (most <= 0 || most > 1'000'000)
        GTEST_SKIP() << "inotify queues " << most << " events at most";
    EXPECT_EQ(lookup("late.txt"), std::nullopt);
    EXPECT_EQ(lookup_in("sub", "late.txt"), std::nullopt);
    // Each file made and removed is two events.
    for (long n = 0; n <= most / 2; ++n) {
        other_creates("Burst.TMP");
        other_removes("Burst.TMP");
    }
    other_renames("Old.ZIP", "Moved.ZIP");
    other_creates("Late.TXT");
    other_creates("sub/Late.TXT");
    other_removes("Keep.TXT");
    EXPECT_EQ(lookup("LATE.TXT"), std::string("Late.TXT"));
    EXPECT_EQ(lookup("keep.txt"), std::nullopt);
    EXPECT_EQ(lookup("old.zip"), std::nullopt);
    EXPECT_EQ(lookup("moved.zip"), std::string("Moved.ZIP"));
    EXPECT_EQ(lookup_in("sub", "LATE.TXT"), std::string("Late.TXT"));
    // And the changes after that are followed again.
    other_creates("Later.TXT");
    EXPECT_EQ(lookup("later.txt"), std::string("Later.TXT"));
}

// Where one directory can be watched at most, the other is read at each lookup, or takes the
// watch from the one used longer ago; either way both stay right.
TEST_F(DirListingBase, ADirectoryWithoutAWatchIsReadAtEachLookup)
{
    limit_watched_dirs(1);
    for (int round = 0; round < 3; ++round) {
        std::string name = "R" + std::to_string(round) + ".ZIP";
        EXPECT_EQ(lookup(name), std::nullopt);
        EXPECT_EQ(lookup_in("sub", name), std::nullopt);
        other_creates(name);
        other_creates("sub/" + name);
        EXPECT_EQ(lookup(other_case(name)), name);
        EXPECT_EQ(lookup_in("sub", other_case(name)), name);
        other_removes(name);
        EXPECT_EQ(lookup(name), std::nullopt);
        EXPECT_EQ(lookup_in("sub", name), name);
    }
}

// A child made by fork() shares the watches' queue: its lookups leave the parent's events to
// the parent.
TEST_F(DirListingBase, AForkedChildLeavesTheEventsToItsParent)
{
    EXPECT_EQ(lookup("new.zip"), std::nullopt);
    other_creates("New.ZIP");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool right = dir_name_lookup(tmp.path(), "new.zip") == std::string("New.ZIP") &&
                     dir_name_lookup(tmp.path(), "OLD.zip") == std::string("Old.ZIP");
        _exit(right ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's lookups";
    EXPECT_EQ(lookup("new.zip"), std::string("New.ZIP"));
    other_removes("New.ZIP");
    EXPECT_EQ(lookup("new.zip"), std::nullopt);
}

}  // namespace
