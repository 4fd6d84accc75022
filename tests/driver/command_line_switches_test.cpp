// What each switch sets, in its DOS and its Linux spelling: the two must set the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/run_mode.h"
#include "tic/file_wait.h"

namespace {

// The defaults are the state that parsed() sets before each command line. parsed() fills the
// members by position, and as nearly all are int, a changed order here would mix up modes without
// a compile error.
struct Modes {
    int hatch = 0;
    int maint = 0;
    int mgr = 1;
    int nocrc = 0;
    int nodup = 0;
    int retoss = 0;
    int wait = DEFAULT_WAIT_HOURS;
    bool operator==(const Modes&) const = default;
};

// Lets a failed EXPECT_EQ show the modes by name instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const Modes& m)
{
    return os << "hatch " << m.hatch << " maint " << m.maint << " mgr " << m.mgr << " nocrc "
              << m.nocrc << " nodup " << m.nodup << " retoss " << m.retoss << " wait " << m.wait;
}

// Parses `args` as the command line of a run from the state a process starts with.
Modes parsed(std::vector<std::string> args)
{
    // The modes are globals that outlive a call of cmd_line, so without this reset a switch of one
    // case would still be set in the next.
    hatch_mode = maint_mode = no_crc = no_dupe = retoss = 0;
    mgr_enabled = 1;
    wait_hours = DEFAULT_WAIT_HOURS;
    args.insert(args.begin(), "fendo");
    std::vector<char*> argv;
    // The pointers are taken only after the insert above, which may move the strings.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    cmd_line(static_cast<int>(argv.size()), argv.data());
    return {hatch_mode, maint_mode, mgr_enabled, no_crc, no_dupe, retoss, wait_hours};
}

struct SwitchCase {
    const char* name;
    std::vector<std::string> dos;
    std::vector<std::string> linux_spelling;
    Modes expected;
};

// GoogleTest calls this to print the parameter of a failed case.
void PrintTo(const SwitchCase& c, std::ostream* os)
{
    *os << c.name;
}

class SwitchSpellings : public testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchSpellings, SetTheSameMode)
{
    const SwitchCase& c = GetParam();
    // Both spellings are held against the expected modes and not against each other, so two that
    // are wrong in the same way still fail.
    EXPECT_EQ(parsed(c.dos), c.expected);
    EXPECT_EQ(parsed(c.linux_spelling), c.expected);
}

// Starts from the defaults, so a case states only what its switches change, and any other mode
// they touch makes it fail.
Modes with(void (*change)(Modes*))
{
    Modes m;
    change(&m);
    return m;
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchSpellings,
    testing::Values(
        SwitchCase{"NoMgr", {"/NOMGR"}, {"--nomgr"}, with([](Modes* m) { m->mgr = 0; })},
        SwitchCase{"Hatch", {"/HATCH"}, {"--hatch"}, with([](Modes* m) { m->hatch = 1; })},
        SwitchCase{"Maint", {"/MAINT"}, {"--maint"}, with([](Modes* m) { m->maint = 1; })},
        SwitchCase{"NoCrc", {"/NOCRC"}, {"--nocrc"}, with([](Modes* m) { m->nocrc = 1; })},
        SwitchCase{"NoDup", {"/NODUP"}, {"--nodup"}, with([](Modes* m) { m->nodup = 1; })},
        SwitchCase{"Retoss", {"/RETOSS"}, {"--retoss"}, with([](Modes* m) { m->retoss = 1; })},
        SwitchCase{
            "RetossInAnyCase", {"-Retoss"}, {"--retoss"}, with([](Modes* m) { m->retoss = 1; })},
        SwitchCase{"WaitWithBlank", {"/WAIT", "12"}, {"--wait", "12"}, with([](Modes* m) {
                       m->wait = 12;
                   })},
        SwitchCase{
            "WaitWithEquals", {"-wait", "0"}, {"--wait=0"}, with([](Modes* m) { m->wait = 0; })},
        SwitchCase{"DirectoryChangesNoMode", {"/NOMGR"}, {"-C", ".", "--nomgr"}, with([](Modes* m) {
                       m->mgr = 0;
                   })},
        SwitchCase{"All",
                   {"/MAINT", "/NOCRC", "/NODUP", "/NOMGR", "/RETOSS"},
                   {"--maint", "--nocrc", "--nodup", "--nomgr", "--retoss"},
                   with([](Modes* m) {
                       // hatch stays 0, as /HATCH is not among the switches of this case.
                       m->maint = m->nocrc = m->nodup = m->retoss = 1;
                       m->mgr = 0;
                   })}),
    [](const auto& info) { return std::string(info.param.name); });

// Each use of the long description's switch, in any spelling, adds its line; a new command line
// starts with none.
TEST(LongDescriptionSwitch, AddsALineAtEachUseInOrder)
{
    // The hatch mode comes on although no /HATCH is given. The "x" after "/d" adds no line, and "
    // second " keeps its blanks.
    EXPECT_EQ(parsed({"/l", "first", "-L", " second ", "/d", "x", "xl", "third"}).hatch, 1);
    EXPECT_EQ(long_desc, (std::vector<std::string>{"first", " second ", "third"}));
    // parsed() does not reset long_desc, so it is cmd_line that must drop the three lines from
    // before.
    parsed({"-l", "only"});
    EXPECT_EQ(long_desc, std::vector<std::string>{"only"});
}

}  // namespace
