// Whole runs of fendo --retoss: a TIC that failed is tossed again once its cause is mended, one
// that fails again is .BAD once more, and a .BAD whose file is gone, or whose TIC name another
// file has, stays as it is.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/forward_node.h"
#include "support/traced_run.h"

namespace {

constexpr const char* DOWNLINK = "2:280/3";
constexpr const char* DOWNLINK_FLOW = "outbound/01180003.clo";

class Retoss : public ForwardNode {
protected:
    // Tosses the standard file and TIC while the node has no area for them: the TIC fails
    // ("Area not found") and is kept as TEST.BAD beside its file.
    void fail_for_missing_area()
    {
        add_downlink(DOWNLINK);
        put_file_and_tic();
        RunResult run = toss();
        ASSERT_EQ(run.exit_code, 0) << run.out;
        ASSERT_TRUE(logged('*', "ERROR : Area not found")) << read_file(path("fendo.log"));
        ASSERT_EQ(names_in("inbound"), (Lines{"TEST.BAD", "TEST.ZIP"})) << run.out;
        failed_tic = read_file(path("inbound/TEST.BAD"));
    }

    // The area the TIC wanted, with the uplink and the downlink connected.
    void add_missing_area() { add_forward_area(AREA, {UPLINK, DOWNLINK}); }

    // Builds the databases and runs fendo with `args` in the node directory.
    RunResult run_with(const std::vector<std::string>& args)
    {
        build_databases();
        return run_fendo(args, dir.path());
    }

    std::string failed_tic;  // the bytes of TEST.BAD
};

// The logged summary line of a toss of `tossed` files of FILE_CONTENT into the test area, each sent
// to the downlink, with `retossed` and `bad` TICs.
std::string summary(int tossed, int retossed, int bad, int waiting = 0)
{
    const std::string size =
        tossed ? std::to_string(std::strlen(FILE_CONTENT)) + " bytes" : "0 bytes";
    const std::string areas = tossed ? "1 area" : "0 areas";
    const std::string systems = tossed ? "1 system" : "0 systems";
    return "Tossed " + std::to_string(tossed) + (tossed == 1 ? " file (" : " files (") + size +
           ") in " + areas + ", sent to " + systems + "; " + std::to_string(retossed) +
           " retossed, " + std::to_string(bad) + " bad, " + std::to_string(waiting) +
           " waiting; T s";
}

class RetossSpelling : public Retoss, public testing::WithParamInterface<const char*> {};

TEST_P(RetossSpelling, TossesTheTicOnceItsAreaIsCreated)
{
    fail_for_missing_area();
    add_missing_area();

    RunResult run = run_with({GetParam()});

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(names_in("inbound"), Lines{}) << run.out;
    EXPECT_EQ(read_file(path("areas/TESTFILE/TEST.ZIP")), FILE_CONTENT);
    EXPECT_EQ(sent_tics(DOWNLINK_FLOW).size(), 1u) << run.out;
    EXPECT_TRUE(logged('+', "Retossing TEST.BAD as TEST.TIC")) << read_file(path("fendo.log"));
    EXPECT_NE(run.out.find("    Retossing TEST.BAD as TEST.TIC\n"), std::string::npos) << run.out;
    EXPECT_EQ(logged_summary(), summary(1, 1, 0)) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Toss, RetossSpelling, testing::Values("--retoss", "/RETOSS", "-retoss"));

TEST_F(Retoss, WithoutTheSwitchABadTicStaysAndTheSummaryIsAsBefore)
{
    fail_for_missing_area();
    add_missing_area();
    put_file_and_tic({}, "OTHER.TIC");

    RunResult run = run_with({});

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(names_in("inbound"), (Lines{"TEST.BAD"})) << run.out;
    EXPECT_EQ(read_file(path("inbound/TEST.BAD")), failed_tic);
    const std::string line = "Tossed 1 file (" + std::to_string(std::strlen(FILE_CONTENT)) +
                             " bytes) in 1 area, sent to 1 system; 0 bad, 0 waiting; T s";
    EXPECT_EQ(logged_summary(), line) << run.out;
}

// Each run renames the TIC back and the toss fails it again: one TEST.BAD, never a .BA1.
TEST_F(Retoss, ATicThatFailsAgainIsBadOnce)
{
    fail_for_missing_area();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("retoss " + std::to_string(round));
        RunResult run = run_with({"--retoss"});
        EXPECT_EQ(run.exit_code, 0) << run.out;
        EXPECT_EQ(names_in("inbound"), (Lines{"TEST.BAD", "TEST.ZIP"})) << run.out;
        EXPECT_EQ(read_file(path("inbound/TEST.BAD")), failed_tic);
        EXPECT_EQ(logged_summary(), summary(0, 1, 1)) << run.out;
    }
}

TEST_F(Retoss, ABadTicWhoseFileIsGoneStays)
{
    fail_for_missing_area();
    add_missing_area();
    std::filesystem::remove(path("inbound/TEST.ZIP"));

    RunResult run = run_with({"--retoss"});

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(names_in("inbound"), (Lines{"TEST.BAD"})) << run.out;
    EXPECT_EQ(read_file(path("inbound/TEST.BAD")), failed_tic);
    EXPECT_TRUE(logged('+', "TEST.BAD stays: TEST.ZIP is not in the inbound"))
        << read_file(path("fendo.log"));
    EXPECT_NE(run.out.find("No TIC files to process"), std::string::npos) << run.out;
}

// A TIC of the same name that failed a second time was kept as TEST.BA1: only TEST.BAD, the
// name a retoss gives back, is tossed again.
TEST_F(Retoss, OnlyTheBadNameIsTossedAgain)
{
    fail_for_missing_area();
    put_tic({});
    ASSERT_EQ(run_with({}).exit_code, 0);
    const std::string second = read_file(path("inbound/TEST.BA1"));
    add_missing_area();

    RunResult run = run_with({"--retoss"});

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(names_in("inbound"), (Lines{"TEST.BA1"})) << run.out;
    EXPECT_EQ(read_file(path("inbound/TEST.BA1")), second);
    EXPECT_EQ(read_file(path("areas/TESTFILE/TEST.ZIP")), FILE_CONTENT);
    EXPECT_EQ(logged_summary(), summary(1, 1, 0)) << run.out;
}

// A TIC that has the name the .BAD would get back, in any letter case, is never replaced: here
// it waits for its file, so that both stay to be seen.
class RetossNameTaken : public Retoss, public testing::WithParamInterface<const char*> {};

TEST_P(RetossNameTaken, TheBadTicStays)
{
    fail_for_missing_area();
    add_missing_area();
    TicText waiting;
    waiting.file = "LATER.ZIP";
    put_tic(waiting, GetParam());
    const std::string waiting_tic = read_file(path(std::string("inbound/") + GetParam()));

    RunResult run = run_with({"--retoss"});

    EXPECT_EQ(run.exit_code, 0) << run.out;
    Lines names = {GetParam(), "TEST.BAD", "TEST.ZIP"};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names_in("inbound"), names) << run.out;
    EXPECT_EQ(read_file(path("inbound/TEST.BAD")), failed_tic);
    EXPECT_EQ(read_file(path(std::string("inbound/") + GetParam())), waiting_tic);
    EXPECT_TRUE(logged('+', "TEST.BAD stays: TEST.TIC is in the inbound"))
        << read_file(path("fendo.log"));
    EXPECT_EQ(logged_summary(), summary(0, 0, 0, 1)) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Toss, RetossNameTaken, testing::Values("TEST.TIC", "test.tic"));

// A rename that fails keeps the .BAD, is shown and logged with its reason and ends the run with
// code 4; the toss goes on with the other TICs. The retoss's rename is the run's first
// renameat2: the error line shows that it was.
TEST_F(Retoss, AFailedRenameKeepsTheBadTic)
{
    if (!strace_installed())
        GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";
    fail_for_missing_area();
    add_missing_area();
    TicText other;
    other.file = "OTHER.ZIP";
    put_tic(other, "OTHER.TIC");
    put("inbound/OTHER.ZIP", FILE_CONTENT);
    build_databases();

    RunResult run =
        run_failing_at({.dir = dir.path(), .args = {"--retoss"}}, {"renameat2", 1}, "EIO");

    EXPECT_EQ(run.exit_code, 4) << run.out;
    EXPECT_EQ(names_in("inbound"), (Lines{"TEST.BAD", "TEST.ZIP"})) << run.out;
    EXPECT_EQ(read_file(path("inbound/TEST.BAD")), failed_tic);
    EXPECT_EQ(read_file(path("areas/TESTFILE/OTHER.ZIP")), FILE_CONTENT);
    const std::string line =
        "Unable to rename " + path("inbound/TEST.BAD") + " to TEST.TIC (Input/output error)";
    EXPECT_TRUE(logged('*', "ERROR : " + line + "; TIC kept")) << read_file(path("fendo.log"));
    EXPECT_NE(run.out.find(" Error : Unable to rename "), std::string::npos) << run.out;
    EXPECT_EQ(logged_summary(), summary(1, 0, 0)) << run.out;
}

}  // namespace
