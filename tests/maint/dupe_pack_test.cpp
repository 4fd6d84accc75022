// Whole maintenance runs packing the dupe files by the age and count limits of their areas.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "maint_node.h"

namespace {

using DupePack = MaintNode;

// Indexes 0 .. count - 1.
std::vector<int> first(int count)
{
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back(i);
    return out;
}

std::vector<int> from_to(int from, int to)
{
    std::vector<int> out;
    for (int i = from; i < to; ++i)
        out.push_back(i);
    return out;
}

struct PackCase {
    const char* name;
    int max_days;
    int max_count;
    std::vector<long> ages;  // oldest first
    std::vector<int> kept;   // the indexes of the entries left
};

std::vector<long> ages_of(int count)
{
    return std::vector<long>(static_cast<size_t>(count), HOUR);
}

void PrintTo(const PackCase& c, std::ostream* out)
{
    *out << c.name;
}

class PackLimits : public MaintNode, public ::testing::WithParamInterface<PackCase> {};

TEST_P(PackLimits, KeepsTheEntriesWithinTheAreaLimits)
{
    const PackCase& c = GetParam();
    add_area(AREA, {{"dupe_max_days", std::to_string(c.max_days)},
                    {"dupe_max_count", std::to_string(c.max_count)}});
    put_dupes("TESTFILE.DUP", c.ages);
    RunResult run = maint();
    EXPECT_EQ(dupe_names("TESTFILE.DUP"), entry_names(c.kept)) << run.out;
    EXPECT_TRUE(shows_line(run.out,
                           "  \u25A0 Processing area TESTFILE, (age), (number), "
                           "(writing) -  Done!"))
        << run.out;
    const size_t dropped = c.ages.size() - c.kept.size();
    EXPECT_TRUE(shows_line(run.out, "    " + std::to_string(dropped) +
                                        (dropped == 1 ? " entry" : " entries") + " dropped, " +
                                        std::to_string(c.kept.size()) + " kept"))
        << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackLimits,
    ::testing::Values(
        // 30 days: the leading entries of 30 days or more go; 29 days 23 hours stays, and so
        // does every entry after it, an older one too.
        PackCase{"AgeDropsTheOldLeadingEntries",
                 30,
                 0,
                 {45 * DAY, 30 * DAY + 60, 30 * DAY, 29 * DAY + 23 * HOUR, 40 * DAY, HOUR},
                 {3, 4, 5}},
        PackCase{"AgeKeepsAllWhenTheFirstIsYounger", 30, 0, {29 * DAY, 31 * DAY}, {0, 1}},
        PackCase{"AgeDropsEveryEntryWhenAllAreOld", 30, 0, {31 * DAY, 30 * DAY}, {}},
        PackCase{"CountKeepsTheNewest100Of250", 0, 100, ages_of(250), from_to(150, 250)},
        PackCase{"CountKeepsExactly100", 0, 100, ages_of(100), first(100)},
        PackCase{"CountKeepsAnEmptyFileEmpty", 0, 100, {}, {}},
        PackCase{"BothLimitsApplyAgeFirst", 30, 2, {40 * DAY, 2 * DAY, DAY, HOUR}, {2, 3}},
        // Out of order (a clock set back): the count, applied second, keeps the old entry
        // that the age pass stopped in front of.
        PackCase{"BothLimitsApplyAgeFirstToAnUnorderedList",
                 30,
                 2,
                 {40 * DAY, HOUR, 40 * DAY, HOUR},
                 {2, 3}},
        PackCase{"NoLimitsKeepEverything", 0, 0, {400 * DAY, 100 * DAY, HOUR}, {0, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// With both limits 0 the file is written again with every entry as it was, in the format of
// the writer: a file with LF line ends gets CR LF.
TEST_F(DupePack, NoLimitsRewriteTheFileUnchanged)
{
    add_area(AREA);
    put_dupes("TESTFILE.DUP", {300 * DAY, DAY, HOUR}, "\n");
    std::string expected;
    for (const std::string& line : split_lines(read_file(path("dupes/TESTFILE.DUP")), "\n"))
        expected += line + "\r\n";
    maint();
    EXPECT_EQ(read_file(path("dupes/TESTFILE.DUP")), expected);
}

TEST_F(DupePack, DupeFileOfADeletedAreaIsRemovedAndReported)
{
    add_area(AREA, {{"dupe_max_count", "5"}});
    put_dupes("TESTFILE.DUP", {DAY});
    put_dupes("GONE.DUP", {DAY, HOUR});
    RunResult run = maint();
    EXPECT_FALSE(file_exists(path("dupes/GONE.DUP")));
    EXPECT_EQ(names_in("dupes"), Lines{"TESTFILE.DUP"});
    EXPECT_TRUE(shows_line(run.out, "  \u25A0 Deleting out of date dupe file for area GONE"))
        << run.out;
}

// A tag longer than 8 characters has its dupe file under its first 8; the file is packed with
// the limits of the first area in list order whose tag (or its first 8 characters) is the
// file's name, in any letter case. A file named after a whole long tag belongs to that area,
// and a tag with a dot keeps it in the file's name.
TEST_F(DupePack, LongTagKeepsItsDupeFileWithTheLimitsOfItsFirstArea)
{
    add_area("LONGTAGNAME1", {{"dupe_max_count", "1"}});
    add_area("LONGTAGNAME2", {{"dupe_max_count", "3"}});
    add_area("SHORT", {{"dupe_max_count", "2"}});
    add_area("NET.INFO", {{"dupe_max_count", "1"}});
    put_dupes("LONGTAGN.DUP", {5 * HOUR, 4 * HOUR, 3 * HOUR, 2 * HOUR});
    put_dupes("LONGTAGNAME2.DUP", {5 * HOUR, 4 * HOUR, 3 * HOUR, 2 * HOUR});
    put_dupes("short.dup", {5 * HOUR, 4 * HOUR, 3 * HOUR});
    put_dupes("NET.INFO.DUP", {2 * HOUR, HOUR});
    put_dupes("LONGTAGX.DUP", {HOUR});
    RunResult run = maint();
    EXPECT_EQ(dupe_names("LONGTAGN.DUP"), entry_names({3})) << run.out;
    EXPECT_EQ(dupe_names("LONGTAGNAME2.DUP"), entry_names({1, 2, 3})) << run.out;
    EXPECT_EQ(dupe_names("short.dup"), entry_names({1, 2})) << run.out;
    EXPECT_EQ(dupe_names("NET.INFO.DUP"), entry_names({1})) << run.out;
    EXPECT_FALSE(file_exists(path("dupes/LONGTAGX.DUP"))) << run.out;
    EXPECT_TRUE(shows_line(run.out,
                           "  \u25A0 Processing area LONGTAGN, (age), (number), "
                           "(writing) -  Done!"))
        << run.out;
    EXPECT_TRUE(shows_line(run.out, "    3 entries dropped, 1 kept")) << run.out;
    EXPECT_TRUE(shows_line(run.out, "    1 entry dropped, 2 kept")) << run.out;
}

TEST_F(DupePack, NoDupeFilesSaysSo)
{
    add_area(AREA);
    RunResult run = maint();
    EXPECT_TRUE(shows_line(run.out, "  No dupe files to process")) << run.out;
}

// A dupe file that cannot be read is neither emptied nor deleted, and one that cannot be
// written back keeps its contents; the run says so, goes on with the other files and ends with
// its own exit code.
TEST_F(DupePack, FileThatCannotBeReadStaysAsItWas)
{
    add_area(AREA, {{"dupe_max_count", "1"}});
    add_area("OTHER", {{"dupe_max_count", "1"}});
    put_dupes("TESTFILE.DUP", {2 * HOUR, HOUR});
    put_dupes("OTHER.DUP", {2 * HOUR, HOUR});
    std::string before = read_file(path("dupes/OTHER.DUP"));
    RunResult run = maint_as_other_user(MAINT_KEPT_EXIT, [&] {
        std::filesystem::permissions(path("dupes/OTHER.DUP"), std::filesystem::perms::none);
    });
    EXPECT_EQ(read_file(path("dupes/OTHER.DUP")), before);
    EXPECT_NE(run.out.find("Error : Unable to read /"), std::string::npos) << run.out;
    EXPECT_EQ(dupe_names("TESTFILE.DUP"), entry_names({1})) << run.out;
}

// In a directory that cannot be changed, the dupe file of an area keeps its contents and the
// dupe file of no area stays; both are named.
TEST_F(DupePack, FileThatCannotBeReplacedKeepsItsContents)
{
    add_area(AREA, {{"dupe_max_count", "1"}});
    put_dupes("TESTFILE.DUP", {2 * HOUR, HOUR});
    put_dupes("GONE.DUP", {HOUR});
    std::string before = read_file(path("dupes/TESTFILE.DUP"));
    RunResult run = maint_as_other_user(MAINT_KEPT_EXIT, [&] {
        namespace fs = std::filesystem;
        fs::permissions(path("dupes"), fs::perms::owner_read | fs::perms::owner_exec);
    });
    EXPECT_EQ(read_file(path("dupes/TESTFILE.DUP")), before);
    EXPECT_EQ(names_in("dupes"), (Lines{"GONE.DUP", "TESTFILE.DUP"}));
    EXPECT_NE(run.out.find("Error : Unable to write /"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Error : Unable to delete " + path("dupes/GONE.DUP") + ": "),
              std::string::npos)
        << run.out;
}

}  // namespace
