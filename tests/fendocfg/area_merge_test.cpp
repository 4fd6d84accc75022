// The merge of fendo's changes of fendo.are with the areas of a new description, case by case:
// what is written, what is named as kept, and what conflicts.
#include "area_merge.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "address_text.h"
#include "system/fixed_field.h"

namespace {

using Lines = std::vector<std::string>;

// "TAG(description): 2:1/1 2:1/2" -> an area; the description and the systems may be left out.
AreaDescription area(const std::string& line)
{
    // The words are split at white space, so a tag and its description are one word together and
    // the description can't hold a space. The line needs at least one word, because back() on an
    // empty head is undefined.
    std::istringstream in(line);
    std::string head;
    in >> head;
    // The colon may be left out when no systems follow, so "B" and "B:" give the same area.
    if (head.back() == ':')
        head.pop_back();
    std::string desc;
    if (std::size_t open = head.find('('); open != std::string::npos) {
        // The 2 stands for the two parentheses: in "A(old)" the opening one is at 1 and the size
        // is 6, so 3 characters are taken from position 2, "old". "A()" gives a count of 0 and an
        // empty description. This relies on the closing parenthesis being the last character once
        // the colon is gone.
        desc = head.substr(open + 1, head.size() - open - 2);
        head.erase(open);
    }
    // The other settings start out the same in each area, so in these tests a change of settings
    // is a change of the text in parentheses.
    AreaDescription a{};
    set_field(a.record.name, head);
    set_field(a.record.description, desc);
    for (std::string text; in >> text;) {
        Address addr;
        // EXPECT doesn't end the function: a mistyped address fails the test and shows its text,
        // and the area is still returned.
        EXPECT_TRUE(parse_address(text, addr)) << text;
        a.connected.push_back(addr);
    }
    return a;
}

// The order of the lines is kept, since the tests also check the order in which merged areas come
// out.
std::vector<AreaDescription> areas(const Lines& lines)
{
    std::vector<AreaDescription> out;
    for (const std::string& line : lines)
        out.push_back(area(line));
    return out;
}

// The areas in the form of `area`, always with the description.
Lines area_lines(const std::vector<AreaDescription>& list)
{
    Lines out;
    for (const AreaDescription& a : list) {
        // Parentheses and colon are written even when there is nothing to put in them, so an area
        // given as "B" is expected back as "B():".
        std::string line = std::string(field_text(a.record.name)) + "(" +
                           std::string(field_text(a.record.description)) + "):";
        // The systems stand in the order of the list, without sorting, so a comparison of lines
        // also checks where the merge puts an added system.
        for (const Address& addr : a.connected)
            line += " " + address_text(addr);
        out.push_back(line);
    }
    return out;
}

// One merge with its three inputs: the areas as last built, as fendo has them now, and as the new
// description gives them. A change by either side is a difference from `built`.
struct MergeCase {
    const char* name;
    Lines built, current, described;
    Lines written;  // what merge_areas gives to write (when there is no conflict)
    // Compared whole and in order, in cases with a conflict too.
    Lines kept;
    Lines conflicts;  // the start of each conflict line
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MergeCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const MergeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Merge : public testing::TestWithParam<MergeCase> {};

TEST_P(Merge, KeepsFendosChangesOrNamesTheConflict)
{
    const MergeCase& c = GetParam();
    // The last argument is the name by which kept and conflict lines refer to the description.
    AreaMerge merge =
        merge_areas(areas(c.built), areas(c.current), areas(c.described), "node.toml");
    // The sizes must agree before the loop below may index merge.conflicts with the positions of
    // c.conflicts, hence ASSERT and not EXPECT.
    ASSERT_EQ(merge.conflicts.size(), c.conflicts.size())
        << testing::PrintToString(merge.conflicts);
    for (std::size_t i = 0; i < c.conflicts.size(); ++i)
        EXPECT_TRUE(merge.conflicts[i].starts_with(c.conflicts[i])) << merge.conflicts[i];
    // With a conflict, merge.areas is left unchecked and the case leaves `written` empty.
    if (c.conflicts.empty()) {
        EXPECT_EQ(area_lines(merge.areas), c.written);
    }
    EXPECT_EQ(merge.kept, c.kept);
}

// To trace a case: built has 2:1/1 and 2:1/2, fendo now has only 2:1/1, and the description lists
// 2:1/1, 2:1/2 and 2:1/3. Fendo's removal of 2:1/2 is applied to the description's list, which
// leaves 2:1/1 and 2:1/3. What fendo added goes behind what the description has, for systems as
// for areas. A new case needs its own name of letters, digits or underscores, since the name
// becomes part of the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, Merge,
    testing::Values(
        MergeCase{"NothingChanged",
                  {"A: 2:1/1", "B"},
                  {"A: 2:1/1", "B"},
                  {"A: 2:1/1", "B"},
                  {"A(): 2:1/1", "B():"},
                  {},
                  {}},
        MergeCase{"FendoConnectedTheDescriptionAddedAnArea",
                  {"A: 2:1/1"},
                  {"A: 2:1/1 2:1/5"},
                  {"A: 2:1/1", "NEW"},
                  {"A(): 2:1/1 2:1/5", "NEW():"},
                  {"area A: 2:1/5 connected"},
                  {}},
        MergeCase{"BothConnectedTheSameSystem",
                  {"A: 2:1/1"},
                  {"A: 2:1/1 2:1/5"},
                  {"A: 2:1/5@fidonet 2:1/1"},
                  {"A(): 2:1/5@fidonet 2:1/1"},
                  {},
                  {}},
        MergeCase{"FendoDisconnectedTheDescriptionConnectedAnotherAndRenamed",
                  {"A: 2:1/1 2:1/2"},
                  {"A: 2:1/1"},
                  {"A(renamed): 2:1/1 2:1/2 2:1/3"},
                  {"A(renamed): 2:1/1 2:1/3"},
                  {"area A: 2:1/2 disconnected"},
                  {}},
        MergeCase{"DescriptionDisconnectedFendoConnected",
                  {"A: 2:1/1 2:1/2"},
                  {"A: 2:1/1 2:1/2 2:1/7"},
                  {"A: 2:1/1"},
                  {"A(): 2:1/1 2:1/7"},
                  {"area A: 2:1/7 connected"},
                  {}},
        MergeCase{"FendoDeletedTheDescriptionLeftItAsItWas",
                  {"A: 2:1/1", "B: 2:1/1"},
                  {"B: 2:1/1"},
                  {"A: 2:1/1", "B: 2:1/1"},
                  {"B(): 2:1/1"},
                  {"area A: deleted"},
                  {}},
        MergeCase{"FendoDeletedTheDescriptionConnectedASystem",
                  {"A: 2:1/1"},
                  {},
                  {"A: 2:1/1 2:1/2"},
                  {},
                  {},
                  {"area A: fendo deleted it since the last build, but node.toml changes it "
                   "(2:1/2 connected)"}},
        MergeCase{"DescriptionRemovedAnAreaFendoLeftAsItWas",
                  {"A: 2:1/1", "B"},
                  {"A: 2:1/1", "B"},
                  {"B"},
                  {"B():"},
                  {},
                  {}},
        MergeCase{"DescriptionRemovedAnAreaFendoDisconnectedFrom",
                  {"A: 2:1/1", "B"},
                  {"A", "B"},
                  {"B"},
                  {},
                  {},
                  {"area A: node.toml removes it, but fendo changed it since the last build "
                   "(2:1/1 disconnected)"}},
        MergeCase{"BothDeletedAnArea", {"A: 2:1/1", "B"}, {"B"}, {"B"}, {"B():"}, {}, {}},
        MergeCase{"FendoCreatedAnAreaWhichComesLast",
                  {"Z"},
                  {"M(Autoadded): 2:1/1 2:1/2", "Z"},
                  {"Z", "Y"},
                  {"Z():", "Y():", "M(Autoadded): 2:1/1 2:1/2"},
                  {"area M: created, connected to 2:1/1 2:1/2"},
                  {}},
        MergeCase{"BothCreatedTheSameAreaTheDescriptionsSettingsAndBothSystems",
                  {},
                  {"M(Autoadded): 2:1/1 2:1/2"},
                  {"M(Mine): 2:1/2 2:1/3"},
                  {"M(Mine): 2:1/2 2:1/3 2:1/1"},
                  {"area M: 2:1/1 connected", "area M: created, with the settings of node.toml"},
                  {}},
        MergeCase{"FendoChangedTheSettingsTheDescriptionDidNot",
                  {"A(old): 2:1/1"},
                  {"A(fendo): 2:1/1"},
                  {"A(old): 2:1/1"},
                  {"A(fendo): 2:1/1"},
                  {"area A: settings changed"},
                  {}},
        MergeCase{"BothChangedTheSettingsTheSameWay",
                  {"A(old)"},
                  {"A(new)"},
                  {"A(new)"},
                  {"A(new):"},
                  {},
                  {}},
        MergeCase{"BothChangedTheSettingsDifferently",
                  {"A(old)"},
                  {"A(fendo)"},
                  {"A(mine)"},
                  {},
                  {},
                  {"area A: fendo and node.toml both changed its settings"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A connected system is one by its numbers, as in fendo's sorted lists: a domain that only one
// version gives is no change.
TEST(Merge, SystemsAreMatchedByTheirNumbers)
{
    // Fendo's list lacks the domain that the built one has, yet this counts neither as a
    // disconnection nor as a connection. The result takes the description's spelling, and 2:1/1.5
    // is a system of its own because its point differs.
    AreaMerge merge = merge_areas(areas({"A: 2:1/1@fidonet"}), areas({"A: 2:1/1"}),
                                  areas({"A: 2:1/1@fidonet 2:1/1.5"}), "node.toml");
    EXPECT_EQ(area_lines(merge.areas), (Lines{"A(): 2:1/1@fidonet 2:1/1.5"}));
    EXPECT_TRUE(merge.kept.empty());
    EXPECT_TRUE(merge.conflicts.empty());
}

TEST(AreaDifferences, NamesEachDifference)
{
    // A is equal on both sides and gives no line. The areas of the second list come first in their
    // order, and F, found only in the first list, comes last.
    EXPECT_EQ(area_differences(areas({"A: 2:1/1", "B: 2:1/1 2:1/2", "C(x)", "F"}),
                               areas({"A: 2:1/1", "B: 2:1/1 2:1/3", "C(y)", "T"}), "node.toml"),
              (Lines{"area B: 2:1/2 is connected in fendo.are only",
                     "area B: 2:1/3 is connected in node.toml only", "area C: the settings differ",
                     "area T: in node.toml only", "area F: in fendo.are only"}));
    // Neither the order of the areas nor that of the systems within an area counts as a
    // difference.
    EXPECT_TRUE(area_differences(areas({"A: 2:1/1 2:1/2", "B"}), areas({"B", "A: 2:1/2 2:1/1"}),
                                 "node.toml")
                    .empty());
}

}  // namespace
