// Dupe files that are no regular files: never opened for reading, told apart from a missing one.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "dupe/dupe_check.h"
#include "dupe/dupe_dir.h"
#include "dupe/dupe_list.h"
#include "dupe_fixture.h"
#include "support/odd_file.h"

namespace {

// Runs each test once for every kind of odd file in ODD_FILES, inside the fixture's own dupe
// directory.
class DupeFileTypeTest : public DupeTest, public testing::WithParamInterface<OddFile> {};

TEST_P(DupeFileTypeTest, LoadTellsItUnreadableWithoutReadingIt)
{
    // Set up before the file is touched, since a read that waits would otherwise hang the test.
    Watchdog watchdog;
    const std::string path = dupe_path("AREA.DUP");
    GetParam().make(path);
    bool unreadable = false;
    // Cleared so that the value compared below was set by load_dupes.
    errno = 0;
    EXPECT_EQ(load_dupes(path, &unreadable), nullptr);
    EXPECT_TRUE(unreadable);
    EXPECT_EQ(errno, GetParam().error);
}

TEST_P(DupeFileTypeTest, TheTossNeitherReadsNorAppendsToIt)
{
    Watchdog watchdog;
    GetParam().make(dupe_path("AREA.DUP"));
    // check drops the result of add_dupe, so 0 says no more than "not a dupe"; record below shows
    // that the append fails.
    EXPECT_EQ(check("AREA", "FILE.ZIP", 1), 0);
    errno = 0;
    EXPECT_EQ(record("AREA", "FILE.ZIP", 1), 0);
    EXPECT_EQ(errno, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Cases, DupeFileTypeTest, testing::ValuesIn(ODD_FILES), odd_file_name);

TEST_F(DupeTest, AMissingFileIsEmptyNotUnreadable)
{
    // Starts as true to prove that load_dupes resets it.
    bool unreadable = true;
    EXPECT_EQ(load_dupes(dupe_path("NONE.DUP"), &unreadable), nullptr);
    EXPECT_FALSE(unreadable);
}

TEST_F(DupeTest, LeftoversOfARewriteAreClearedAndNothingElse)
{
    const std::string dir = tmp / "dupe";
    // A leftover is a .DUP name in either case, then ".~" and six characters. The last three stay:
    // five characters, another extension, and no dot before the tilde.
    for (const char* name : {"AREA.DUP.~a1B2c3", "lower.dup.~XyZ789", "OTHER.DUP.~000000",
                             "AREA.DUP", "AREA.DUP.~short", "AREA.TXT.~abcdef", "AREA.DUP~abcdef"})
        write_file(dir + "/" + name, "x");
    EXPECT_EQ(clear_dupe_leftovers(dir), 3);
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"AREA.DUP", "AREA.DUP.~short",
                                                    "AREA.DUP~abcdef", "AREA.TXT.~abcdef"}));
}

}  // namespace
