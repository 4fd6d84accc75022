// A hatch that cannot serve every system: it serves the others, names the ones it could not
// serve, ends with code 1, and the same command run again serves only those.
#include <filesystem>
#include <string>
#include <vector>

#include "hatch/hatch_progress.h"
#include "hatch_node.h"
#include "support/traced_run.h"

namespace {

// Three systems in three zones; our only outbound is the one of zone 2, so zone 3 and zone 4
// need outbound.003 and outbound.004 beside it.
constexpr const char* ZONE2 = "2:250/2";
constexpr const char* ZONE3 = "3:100/1";
constexpr const char* ZONE4 = "4:100/1";
const Lines SYSTEMS = {ZONE2, ZONE3, ZONE4};
constexpr const char* ZONE2_FLOW = "outbound/00fa0002.clo";
constexpr const char* ZONE3_FLOW = "outbound.003/00640001.clo";
constexpr const char* ZONE4_FLOW = "outbound.004/00640001.clo";

class HatchResume : public HatchNode {
protected:
    void SetUp() override
    {
        add_forward_area(AREA, SYSTEMS);
        for (const std::string& system : SYSTEMS)
            add_downlink(system);
        std::filesystem::create_directory(path("outbound.004"));
    }

    // The number of flow-file lines of each system, in the order of SYSTEMS.
    std::vector<std::size_t> lines_per_system() const
    {
        return {flow_lines(ZONE2_FLOW).size(), flow_lines(ZONE3_FLOW).size(),
                flow_lines(ZONE4_FLOW).size()};
    }

    // The area's dupe file holds the hatched file `times` times.
    void expect_dupe_lines(std::size_t times) const
    {
        std::size_t found = 0;
        for (const std::string& line : dupe_lines())
            found += line.starts_with(std::string(HATCHED) + " ");
        EXPECT_EQ(found, times) << read_file(path("dupes/TESTFILE.DUP"));
    }

    // Checks the end of a run that could not serve 3:100/1.
    void expect_zone3_not_served(const RunResult& run) const
    {
        EXPECT_EQ(run.exit_code, 1) << run.out;
        const std::string named =
            "1 system not served: 3:100/1; the same hatch run again serves it";
        EXPECT_NE(run.out.find("\n Error : " + named + "\n"), std::string::npos) << run.out;
        EXPECT_TRUE(logged('*', "Hatch : " + named)) << read_file(path("fendo.log"));
        EXPECT_EQ(run.out.find("Done"), std::string::npos) << run.out;
    }
};

TEST_F(HatchResume, UnreachableSystemIsNamedAndTheRunAgainServesOnlyIt)
{
    RunResult first = hatch_file();
    expect_zone3_not_served(first);
    // The systems before and after the unreachable one have the file.
    EXPECT_EQ(lines_per_system(), (std::vector<std::size_t>{2, 0, 2})) << first.out;
    EXPECT_NE(first.out.find(" \u25A0 Sending to : 4:100/1\n"), std::string::npos) << first.out;
    EXPECT_EQ(tic_out_names().size(), 2u);
    // Not yet in the dupe file: the hatch is not finished.
    expect_dupe_lines(0);

    std::filesystem::create_directory(path("outbound.003"));
    RunResult again = hatch_file();
    EXPECT_EQ(again.exit_code, 0) << again.out;
    EXPECT_EQ(lines_per_system(), (std::vector<std::size_t>{2, 2, 2})) << again.out;
    EXPECT_EQ(again.out.find(" \u25A0 Sending to : 2:250/2\n"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find(" \u25A0 Served before : 2:250/2\n \u25A0 Sending to : 3:100/1\n"
                             " \u25A0 Served before : 4:100/1\n \u25A0 Done\n"),
              std::string::npos)
        << again.out;
    EXPECT_EQ(tic_out_names().size(), 3u);
    // 3:100/1 gets a TIC like the others.
    std::vector<Lines> tics = sent_tics(ZONE3_FLOW);
    ASSERT_EQ(tics.size(), 1u);
    EXPECT_EQ(tics[0].back(), "Pw PW1");
    expect_dupe_lines(1);
    EXPECT_EQ(read_file(path(HATCH_PROGRESS_FILE)), "");

    // Finished: the same command is now a dupe.
    RunResult third = hatch_file();
    EXPECT_EQ(third.exit_code, 1) << third.out;
    EXPECT_NE(third.out.find("Error : File is dupe!"), std::string::npos) << third.out;
    EXPECT_EQ(lines_per_system(), (std::vector<std::size_t>{2, 2, 2}));
}

// Run again with the file named relative instead of absolute: the same hatch.
TEST_F(HatchResume, StillUnreachableSystemIsNamedAgainAndTheOthersGetNoSecondCopy)
{
    expect_zone3_not_served(hatch_file());
    RunResult again =
        hatch({"/HATCH", "/a", AREA, "/f", "files/./" + std::string(HATCHED), "/d", "A new file"});
    expect_zone3_not_served(again);
    EXPECT_EQ(lines_per_system(), (std::vector<std::size_t>{2, 0, 2})) << again.out;
    EXPECT_EQ(tic_out_names().size(), 2u);
    expect_dupe_lines(0);
}

// The record reads back an area tag, a path, a description and the lines of the long
// description with blanks (and '%') as they are.
TEST_F(HatchResume, BlanksInTagPathAndDescriptionsAreReadBackAsTheyAre)
{
    add_forward_area("MY FILES", SYSTEMS);
    std::filesystem::create_directories(path("my files"));
    put("my files/" + std::string(HATCHED), HATCHED_CONTENT);
    const Lines args = {"/HATCH",
                        "/a",
                        "MY FILES",
                        "/f",
                        path("my files/" + std::string(HATCHED)),
                        "/d",
                        "  A  new  file  ",
                        "/l",
                        " a  long  line ",
                        "/l",
                        "100% %41"};
    expect_zone3_not_served(hatch(args));
    EXPECT_EQ(lines_per_system(), (std::vector<std::size_t>{2, 0, 2}));
    std::filesystem::create_directory(path("outbound.003"));
    RunResult again = hatch(args);
    EXPECT_EQ(again.exit_code, 0) << again.out;
    EXPECT_EQ(lines_per_system(), (std::vector<std::size_t>{2, 2, 2})) << again.out;
    std::vector<Lines> tics = sent_tics(ZONE3_FLOW);
    ASSERT_EQ(tics.size(), 1u);
    EXPECT_EQ(tics[0].at(0), "Area MY FILES");
    EXPECT_EQ(tics[0].at(4), "Desc   A  new  file  ");
    EXPECT_EQ(tics[0].at(5), "LDesc  a  long  line ");
    EXPECT_EQ(tics[0].at(6), "LDesc 100% %41");
}

// The record belongs to one hatch: another file, area, description, long description or
// replaced name is a hatch of its own, which serves every system, and the first one is then started
// afresh too.
TEST_F(HatchResume, AnotherHatchStartsAfresh)
{
    struct Case {
        const char* name;
        Lines args;  // "FILE" stands for the standard file's path
    };
    const Case cases[] = {
        {"another description", {"/a", AREA, "/f", "FILE", "/d", "Another description"}},
        {"a long description", {"/a", AREA, "/f", "FILE", "/d", "A new file", "/l", "More"}},
        {"another file", {"/a", AREA, "/f", "OTHER", "/d", "A new file"}},
        {"another area", {"/a", "SECOND", "/f", "FILE", "/d", "A new file"}},
        {"a replaced name", {"/a", AREA, "/f", "FILE", "/d", "A new file", "/r", "OLD.ZIP"}},
        {"the file changed", {"/a", AREA, "/f", "CHANGED", "/d", "A new file"}},
    };
    add_forward_area("SECOND", SYSTEMS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_hatch_output();
        std::filesystem::create_directory(path("outbound.004"));
        expect_zone3_not_served(hatch_file());
        ASSERT_EQ(lines_per_system(), (std::vector<std::size_t>{2, 0, 2}));

        Lines args = {"/HATCH"};
        for (const std::string& arg : c.args) {
            if (arg == "FILE")
                args.push_back(put_hatched());
            else if (arg == "OTHER")
                args.push_back(put_hatched("OTHER.ZIP"));
            else if (arg == "CHANGED")
                args.push_back(put_hatched(HATCHED, "PK\x03\x04 its next version\n"));
            else
                args.push_back(arg);
        }
        RunResult other = hatch(args);
        expect_zone3_not_served(other);
        EXPECT_EQ(lines_per_system(), (std::vector<std::size_t>{4, 0, 4})) << other.out;

        RunResult first_again = hatch_file();
        expect_zone3_not_served(first_again);
        EXPECT_EQ(lines_per_system(), (std::vector<std::size_t>{6, 0, 6})) << first_again.out;
    }
}

// A hatch that follows an unfinished one forgets the systems the first one served: when it
// cannot serve one of those, its next run serves that system, which has only the first file.
TEST_F(HatchResume, AnotherHatchDoesNotTakeTheSystemsServedByTheFirst)
{
    expect_zone3_not_served(hatch_file());
    ASSERT_EQ(lines_per_system(), (std::vector<std::size_t>{2, 0, 2}));

    // Now 3:100/1 is reachable and 4:100/1 (served by the first hatch) is not.
    std::filesystem::create_directory(path("outbound.003"));
    std::filesystem::remove_all(path("outbound.004"));
    RunResult other = hatch_file(AREA, "Another description");
    EXPECT_EQ(other.exit_code, 1) << other.out;
    EXPECT_NE(other.out.find("1 system not served: 4:100/1"), std::string::npos) << other.out;
    ASSERT_EQ(lines_per_system(), (std::vector<std::size_t>{4, 2, 0}));

    std::filesystem::create_directory(path("outbound.004"));
    RunResult again = hatch_file(AREA, "Another description");
    EXPECT_EQ(again.exit_code, 0) << again.out;
    EXPECT_NE(again.out.find(" \u25A0 Served before : 2:250/2\n \u25A0 Served before : 3:100/1\n"
                             " \u25A0 Sending to : 4:100/1\n"),
              std::string::npos)
        << again.out;
    EXPECT_EQ(lines_per_system(), (std::vector<std::size_t>{4, 2, 2})) << again.out;
    std::vector<Lines> tics = sent_tics(ZONE4_FLOW);
    ASSERT_EQ(tics.size(), 1u);
    EXPECT_EQ(tics[0].at(4), "Desc Another description");
}

// A hatch killed after its first system was served, before the next one: the same command
// then serves each system once, and the file enters the dupe file once.
TEST_F(HatchResume, KilledBetweenSystemsTheSameCommandServesEachOnce)
{
    std::filesystem::create_directory(path("outbound.003"));
    const Lines args = hatch_args();
    // A whole run, traced: the kill comes at the creation of the second system's TIC.
    Lines trace = traced_hatch(args, {"openat"});
    int opens = 0;
    int kill_at = 0;
    int tics = 0;
    for (const std::string& line : trace) {
        if (line.find(" openat(") == std::string::npos)
            continue;
        ++opens;
        if (line.find("/ticout/") != std::string::npos &&
            line.find("O_CREAT") != std::string::npos && ++tics == 2) {
            kill_at = opens;
            break;
        }
    }
    ASSERT_GT(kill_at, 0) << "the trace shows no second TIC:\n" << read_file(path("fendo.log"));
    ASSERT_EQ(lines_per_system(), (std::vector<std::size_t>{2, 2, 2}));

    clear_hatch_output();
    std::filesystem::create_directory(path("outbound.003"));
    std::filesystem::create_directory(path("outbound.004"));
    ASSERT_TRUE(hatch_killed_at(args, "openat", kill_at));
    ASSERT_EQ(lines_per_system(), (std::vector<std::size_t>{2, 0, 0}));
    expect_dupe_lines(0);

    RunResult again = hatch(args);
    EXPECT_EQ(again.exit_code, 0) << again.out;
    EXPECT_EQ(lines_per_system(), (std::vector<std::size_t>{2, 2, 2})) << again.out;
    // Every TIC written is named by a flow file.
    EXPECT_EQ(tic_out_names().size(), 3u);
    expect_dupe_lines(1);
}

// The calls of a hatch run that change a file, from the opening of its record on: writes (but
// to the screen and the log), creating opens, removals, renames and truncations.
const ChangeFilter HATCH_CHANGES = {.from = HATCH_PROGRESS_FILE,
                                    .calls = {"write", "openat", "unlink", "rename", "ftruncate"}};

// A hatch killed at each call that changes a file, then run again: every system has the file,
// only the one being served at the kill can have it twice, and the file is in the dupe file
// once.
TEST_F(HatchResume, KilledAtAnyChangeTheSameCommandFinishes)
{
    std::filesystem::create_directory(path("outbound.003"));
    const Lines args = hatch_args();
    std::vector<TracedCall> changes =
        changing_calls(traced_hatch(args, HATCH_CHANGES.calls), HATCH_CHANGES);
    ASSERT_GT(changes.size(), 6u) << "the trace shows too few changes";
    for (const TracedCall& change : changes) {
        SCOPED_TRACE("killed at " + change.text);
        clear_hatch_output();
        std::filesystem::create_directory(path("outbound.003"));
        std::filesystem::create_directory(path("outbound.004"));
        EXPECT_TRUE(hatch_killed_at(args, change.call, change.nth));
        RunResult again = hatch(args);
        EXPECT_EQ(again.exit_code, 0) << again.out;
        std::vector<std::size_t> lines = lines_per_system();
        int twice = 0;
        for (std::size_t count : lines) {
            EXPECT_TRUE(count == 2 || count == 4) << count;
            twice += count == 4;
        }
        EXPECT_LE(twice, 1);
        expect_dupe_lines(1);
        EXPECT_EQ(read_file(path(HATCH_PROGRESS_FILE)), "");
        // No TIC is left that no flow file names (a TIC that a cut run attached is deleted
        // before its system is served again, and so named but gone).
        std::string flows =
            read_file(path(ZONE2_FLOW)) + read_file(path(ZONE3_FLOW)) + read_file(path(ZONE4_FLOW));
        for (const std::string& name : tic_out_names())
            EXPECT_NE(flows.find("^" + path("ticout/" + name) + "\n"), std::string::npos)
                << name << " is named by no flow file:\n"
                << flows;
    }
}

}  // namespace
