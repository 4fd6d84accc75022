// Kept directory listings: names that this process adds and removes through the file layer
// are seen at once, and changes by another program are seen by the next lookup, also when they
// follow one of ours within the same second.
#include "dosfs/dir_listing.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "dosfs/dir_times.h"
#include "dosfs/dos_file.h"
#include "support/temp_dir.h"

namespace {

// A directory with "Keep.TXT" and "Old.ZIP" whose listing is kept once looked up.
class DirListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        write_file(tmp / "Keep.TXT", "k");
        write_file(tmp / "Old.ZIP", "o");
    }

    std::optional<std::string> lookup(const std::string& name)
    {
        return dir_name_lookup(tmp.path(), name);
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

// For each own change, with times that show every change and with times shared by changes:
// the own change is seen, and so is each change another program makes right after or right
// before an own change (within the same second; with fine times within the same clock tick).
class OtherProgramTest : public DirListingTest,
                         public ::testing::WithParamInterface<std::tuple<int, bool>> {
protected:
    // Another change of ours: a new file, made without a lookup before.
    void own_create(const std::string& name)
    {
        ASSERT_TRUE(FilePtr(dos_create_exact(tmp / name, "w")));
    }
};

TEST_P(OtherProgramTest, NextLookupSeesTheChangesOfAnotherProgram)
{
    const OwnChange& own = OWN_CHANGES[std::get<0>(GetParam())];
    ASSERT_EQ(mkdir((tmp / "sub").c_str(), 0777), 0);
    struct stat st;
    ASSERT_EQ(stat(tmp.path().c_str(), &st), 0);
    if (std::get<1>(GetParam()))
        note_shared_time(st.st_dev);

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

std::string own_change_name(const ::testing::TestParamInfo<std::tuple<int, bool>>& info)
{
    std::string name = OWN_CHANGES[std::get<0>(info.param)].what;
    for (char& c : name)
        if (c == ' ')
            c = '_';
    return name + (std::get<1>(info.param) ? "_SharedTimes" : "_FineTimes");
}

INSTANTIATE_TEST_SUITE_P(
    OwnChanges, OtherProgramTest,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(OWN_CHANGES))),
                       ::testing::Bool()),
    own_change_name);

TEST_F(DirListingTest, OwnChangesAreSeenAtOnce)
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
    EXPECT_EQ(names_in(tmp.path()), (std::set<std::string>{"Keep.TXT", "Old.ZIP"}));
}

TEST_F(DirListingTest, AFailedOwnChangeChangesNothing)
{
    EXPECT_EQ(lookup("old.zip"), std::string("Old.ZIP"));
    EXPECT_NE(dos_rename(tmp / "missing.zip", tmp / "Other.ZIP"), 0);
    EXPECT_NE(dos_remove(tmp / "missing.zip"), 0);
    EXPECT_EQ(lookup("OTHER.zip"), std::nullopt);
    EXPECT_EQ(lookup("old.zip"), std::string("Old.ZIP"));
}

TEST_F(DirListingTest, OfNamesInSeveralCasesTheFirstInByteOrderIsFound)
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

}  // namespace
