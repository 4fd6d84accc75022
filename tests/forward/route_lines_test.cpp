// Our Path line and the Seenby lines of an area's systems, added to a TIC in memory.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "core/address_list.h"
#include "core/area.h"
#include "core/config.h"
#include "core/tic_file.h"
#include "tic/forward.h"
#include "tic/tic_read.h"

namespace {

using Lines = std::vector<std::string>;

// Checks how a TIC held in memory gains our Path line and the Seenby lines of an area's systems,
// and which AKA an area uses. The fixture puts two AKAs into the global cf and makes a new area; a
// test then turns its text into a TIC, calls tic_add_path or tic_add_seen, and compares the linked
// list of lines with what it was before. The case tables feed the parameterized tests, one row a
// run. Since the tests share cf, the fixture resets it both before and after each of its tests.
Address addr_of(const char* text)
{
    Address a{};
    EXPECT_NE(str2addr(text, &a), nullptr) << text;
    return a;
}

// A TIC read from `text` (LF line ends), as the toss reads one.
TicFile* tic_of(const std::string& text)
{
    // Empty text skips the file altogether, so such a case starts from a TIC without lines.
    if (text.empty())
        return new_tic();
    const int fd = memfd_create("tic", 0);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // The write leaves the offset behind the text; without this seek a read from the current
    // offset would find nothing.
    lseek(fd, 0, SEEK_SET);
    // The caller owns the result. The tests keep it in the fixture's tic, which TearDown frees.
    TicFile* tic = read_tic(fd);
    close(fd);
    return tic;
}

Lines texts(const TicFile* tic)
{
    Lines lines;
    for (const TicLine* l = tic->lines; l; l = l->next)
        lines.push_back(l->text);
    return lines;
}

class RouteLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        config_defaults(&cf);
        // config_defaults made the empty AKA list; fill that one.
        for (const char* aka : {"2:280/1", "2:280/1.9@fidonet"}) {
            Address a = addr_of(aka);
            // The order sets the indexes that the tests pass: 0 is 2:280/1, the main address, and
            // 1 is the point 2:280/1.9.
            add_node_to_list(cf.akas, &a, 0);
        }
        area = new_area();
        ASSERT_NE(area, nullptr);
    }
    void TearDown() override
    {
        free_tic(tic);
        free_area(area);
        // Also undoes what a test did to cf.akas itself, so no later test starts with a changed
        // list.
        config_defaults(&cf);
    }

    void connect(const std::vector<const char*>& systems)
    {
        // The list is made on the first call. A case without systems does not call connect, so its
        // area keeps the field as new_area set it.
        if (!area->connected)
            area->connected = create_addr_list();
        for (const char* s : systems) {
            Address a = addr_of(s);
            add_node_to_list(area->connected, &a, 1);
        }
    }

    TicFile* tic = nullptr;
    AreaRecord* area = nullptr;
};

struct PathTextCase {
    const char* aka;
    std::time_t when;
    const char* line;
};

TEST(PathLineText, ShowsAddressSecondsAndEnglishUtcDate)
{
    // Worked example: 1703210000 is 19713 days and 6800 seconds after the start of 1970, and 6800
    // seconds are 01:53:20. 951782400 is exactly 11016 days, hence midnight, on a leap day.
    // 4102444800 lies beyond a signed 32-bit count of seconds. Point 0 is not written, so 1:1/1.0
    // shows as 1:1/1, and a domain is dropped.
    const PathTextCase cases[] = {
        {"2:280/1", 0, "Path 2:280/1 0 Thu Jan 01 00:00:00 1970 GMT"},
        {"2:280/1.9@fidonet", 1703210000, "Path 2:280/1.9 1703210000 Fri Dec 22 01:53:20 2023 GMT"},
        {"1:1/1.0", 951782400, "Path 1:1/1 951782400 Tue Feb 29 00:00:00 2000 GMT"},
        {"3:633/2", 4102444800, "Path 3:633/2 4102444800 Fri Jan 01 00:00:00 2100 GMT"},
        // The same second again, another address, and back to an earlier second.
        {"3:633/3", 4102444800, "Path 3:633/3 4102444800 Fri Jan 01 00:00:00 2100 GMT"},
        {"2:280/1", 0, "Path 2:280/1 0 Thu Jan 01 00:00:00 1970 GMT"},
    };
    for (const PathTextCase& c : cases) {
        Address aka = addr_of(c.aka);
        EXPECT_EQ(path_line_text(&aka, c.when), c.line) << c.aka;
    }
}

TEST(PathLineText, StaysEnglishUnderAnotherLocale)
{
    const char* chosen = nullptr;
    // setlocale returns null and changes nothing when a locale is not installed, so the loop stops
    // at the first name that took effect.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_ALL, name)) {
            chosen = name;
            break;
        }
    if (!chosen)
        GTEST_SKIP() << "no German or French locale installed";
    Address aka = addr_of("2:280/1");
    std::string line = path_line_text(&aka, 1703210000);
    // The locale belongs to the whole process, so it goes back to "C" before the check; a failure
    // then cannot affect later tests.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(line, "Path 2:280/1 1703210000 Fri Dec 22 01:53:20 2023 GMT") << chosen;
}

TEST_F(RouteLines, AreaAkaFallsBackToTheMainAddress)
{
    Address out{};
    ASSERT_EQ(area_aka(1, &out), 1);
    EXPECT_EQ(out.point, 9);
    // The list holds two AKAs, so index 7 names none and the first one, with point 0, is used.
    ASSERT_EQ(area_aka(7, &out), 1);
    EXPECT_EQ(out.point, 0);
    EXPECT_EQ(out.node, 1);
    // An empty list rather than a null one: with no AKA to fall back on, area_aka must return 0
    // and leave the caller's address alone.
    del_addr_list(cf.akas);
    cf.akas = create_addr_list();
    Address untouched = addr_of("9:9/9");
    EXPECT_EQ(area_aka(0, &untouched), 0);
    EXPECT_EQ(untouched.zone, 9);
}

struct AddPathCase {
    const char* name;
    const char* text;  // the incoming TIC
    int aka_index;
    // Counted from 0, over the lines of the TIC after the insertion.
    std::size_t at;         // where our Path line must stand
    const char* prefix;     // how it must begin
    // It stays on the last Path line received; our own line does not move it.
    const char* last_path;  // what last_path refers to afterwards ("" = none)
};

// In AfterTheLastPathLine the last Path line is at index 2, so ours takes index 3 and the final
// Seenby line moves to 4. MissingAkaUsesTheMainOne asks for index 5 of a list of two.
const AddPathCase ADD_PATH_CASES[] = {
    {"EmptyTicGetsItAsOnlyLine", "", 0, 0, "Path 2:280/1 ", ""},
    {"NoPathLineAppendsAtTheEnd", "Area X\nFile Y.ZIP\nPw P\n", 0, 3, "Path 2:280/1 ", ""},
    {"AfterTheLastPathLine", "Path 1:1/1 1\nSeenby 1:1/1\nPath 1:1/2 2\nSeenby 1:1/2\n", 0, 3,
     "Path 2:280/1 ", "Path 1:1/2 2"},
    {"PointAkaWithoutDomain", "Path 1:1/1 1\n", 1, 1, "Path 2:280/1.9 ", "Path 1:1/1 1"},
    {"MissingAkaUsesTheMainOne", "Path 1:1/1 1\n", 5, 1, "Path 2:280/1 ", "Path 1:1/1 1"},
};

class AddPath : public RouteLines, public ::testing::WithParamInterface<AddPathCase> {};

TEST_P(AddPath, InsertsOnePathLineInItsPlace)
{
    const AddPathCase& c = GetParam();
    tic = tic_of(c.text);
    ASSERT_NE(tic, nullptr);
    Lines before = texts(tic);
    // Taken before the call, and compared with the clock again afterwards, because the second
    // written into the line is not known exactly.
    std::time_t start = std::time(nullptr);
    tic_add_path(tic, c.aka_index);

    Lines after = texts(tic);
    // Must stop the test on failure, since after[c.at] below relies on the extra line being there.
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_TRUE(after[c.at].starts_with(c.prefix)) << after[c.at];
    EXPECT_TRUE(after[c.at].ends_with(" GMT")) << after[c.at];
    // The prefix ends with a blank, so the rest starts at the seconds, and stol stops at the blank
    // behind them.
    long seconds = std::stol(after[c.at].substr(std::string(c.prefix).size()));
    EXPECT_GE(seconds, start);
    EXPECT_LE(seconds, std::time(nullptr));
    // With our line taken out, the received lines must be the same and in the same order.
    after.erase(after.begin() + static_cast<long>(c.at));
    EXPECT_EQ(after, before);

    const TicLine* added = tic->lines;
    for (std::size_t i = 0; i < c.at; ++i)
        added = added->next;
    EXPECT_EQ(added->kind, TL_PATH);
    EXPECT_EQ(tic->last_path ? tic->last_path->text : "", c.last_path);
}

INSTANTIATE_TEST_SUITE_P(Forward, AddPath, ::testing::ValuesIn(ADD_PATH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct AddSeenCase {
    const char* name;
    const char* text;                    // the incoming TIC
    std::vector<const char*> connected;  // the area's systems (in any order)
    const char* sender;                  // "" = none
    Lines lines;                         // the TIC afterwards
    // An address with a point gives TL_SEENBY_POINT, one without gives TL_SEENBY.
    std::vector<uint16_t> added_kinds;   // kinds of the lines added, in order
};

// In the first case the last Seenby line is at index 2, so the new ones go to 3, 4 and 5, before
// the Pw line. 2:280/8 then stands there twice: systems already named in the received lines are
// still added. The sender is matched without regard to a domain that only one side has.
const AddSeenCase ADD_SEEN_CASES[] = {
    {"AfterTheLastSeenbyInAddressOrder",
     "Seenby 2:280/9\nPath P\nSeenby 2:280/8\nPw X\n",
     {"2:280/8", "2:280/5", "2:280/4"},
     "",
     {"Seenby 2:280/9", "Path P", "Seenby 2:280/8", "Seenby 2:280/4", "Seenby 2:280/5",
      "Seenby 2:280/8", "Pw X"},
     {TL_SEENBY, TL_SEENBY, TL_SEENBY}},
    {"SenderLeftOutAlsoWithADomain",
     "Area X\nPath P\n",
     {"2:280/3.5@fidonet", "2:280/2", "2:280/3"},
     "2:280/2@fidonet",
     {"Area X", "Path P", "Seenby 2:280/3", "Seenby 2:280/3.5"},
     {TL_SEENBY, TL_SEENBY_POINT}},
    {"EmptyTic", "", {"2:280/3"}, "", {"Seenby 2:280/3"}, {TL_SEENBY}},
    {"SenderNotConnected",
     "Pw X\n",
     {"2:280/3"},
     "2:280/2",
     {"Pw X", "Seenby 2:280/3"},
     {TL_SEENBY}},
    {"NoConnectedList", "Pw X\n", {}, "", {"Pw X"}, {}},
};

class AddSeen : public RouteLines, public ::testing::WithParamInterface<AddSeenCase> {};

TEST_P(AddSeen, InsertsASeenbyLineForEveryOtherSystem)
{
    const AddSeenCase& c = GetParam();
    tic = tic_of(c.text);
    ASSERT_NE(tic, nullptr);
    if (!c.connected.empty())
        connect(c.connected);
    // Added lines are told apart by their node, not their text, because a new line may read the
    // same as a received one.
    std::set<const TicLine*> old_lines;
    for (const TicLine* l = tic->lines; l; l = l->next)
        old_lines.insert(l);
    const TicLine* old_last = tic->last_seenby;
    Address sender = *c.sender ? addr_of(c.sender) : Address{};
    tic_add_seen(tic, *c.sender ? &sender : nullptr, area);

    EXPECT_EQ(texts(tic), c.lines);
    std::vector<uint16_t> kinds;
    // Starts at the old value, so a run that adds nothing expects last_seenby unchanged. Otherwise
    // it must refer to the last line added, unlike last_path in the Path tests.
    const TicLine* last_added = old_last;
    for (const TicLine* l = tic->lines; l; l = l->next)
        if (!old_lines.count(l)) {
            kinds.push_back(l->kind);
            last_added = l;
        }
    EXPECT_EQ(kinds, c.added_kinds);
    EXPECT_EQ(tic->last_seenby, last_added);
}

INSTANTIATE_TEST_SUITE_P(Forward, AddSeen, ::testing::ValuesIn(ADD_SEEN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
