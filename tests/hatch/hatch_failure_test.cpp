// Whole hatch runs that fail: each ends with code 1, its text and log line, and sends nothing.
#include <filesystem>
#include <string>
#include <vector>

#include "hatch_node.h"

namespace {

// Runs the hatch command from start to end and checks the exit code, the screen text, the log and
// what is left on disk. The table-driven cases are refused before any delivery and must leave no
// TIC, no flow file and no dupe entry. The HatchAgain tests run the command several times in the
// same directory, because there the result depends on what the run before recorded.
struct FailureCase {
    const char* name;
    Lines args;         // after /HATCH; "FILE" stands for the standard file's path
    std::string shown;  // on the screen
    char marker;        // of the log line
    std::string logged;
};

// Each case spoils one argument and keeps the others usable, so that the intended check is the one
// that answers. An empty /d value counts as a missing description.
const FailureCase FAILURE_CASES[] = {
    {"UnknownArea",
     {"/a", "NOSUCH", "/f", "FILE", "/d", "x"},
     "\n Error : This area not known!\n",
     '*',
     "Hatch : Area not known"},
    {"MissingFile",
     {"/a", AREA, "/f", "files/MISSING.ZIP", "/d", "x"},
     "\n Error : Unable to find file!\n",
     '+',
     "Hatch : Unable to find file"},
    {"DirectoryIsNoFile",
     {"/a", AREA, "/f", "files", "/d", "x"},
     "\n Error : Unable to find file!\n",
     '+',
     "Hatch : Unable to find file"},
    {"NameTooLongForTic",
     {"/a", AREA, "/f", "files/LONGER-NAME.ZIP", "/d", "x"},
     "\n Error : File name longer than 12 characters!\n",
     '*',
     "Hatch : File name longer than 12 characters"},
    // Without a terminal a missing value is never asked for, whatever standard input holds.
    {"NoAreaWithoutTerminal",
     {"/f", "FILE", "/d", "x"},
     " Enter Area     :\n Error : No area given; use /a <area> when not on a terminal\n",
     '*',
     "Hatch : No area given; use /a <area> when not on a terminal"},
    {"NoFileWithoutTerminal",
     {"/a", AREA, "/d", "x"},
     " Enter filename :\n Error : No file given; use /f <file> when not on a terminal\n",
     '*',
     "Hatch : No file given; use /f <file> when not on a terminal"},
    {"NoDescriptionWithoutTerminal",
     {"/a", AREA, "/f", "FILE", "/d", ""},
     " Enter Desc     :\n Error : No description given; use /d \"<description>\" when not on "
     "a terminal\n",
     '*',
     "Hatch : No description given; use /d \"<description>\" when not on a terminal"},
};

// Makes GoogleTest show the case name instead of the bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class HatchFailure : public HatchNode, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HatchFailure, EndsWithCodeOneItsTextAndNothingSent)
{
    const FailureCase& c = GetParam();
    // The area has a system ready to be served, so empty directories at the end come from the
    // refusal and not from a lack of recipients.
    add_forward_area(AREA, {"2:280/3"});
    add_downlink("2:280/3");
    // This name has 15 characters against the limit of 12. The file must exist, or the run would
    // stop at the missing-file check instead.
    put_hatched("LONGER-NAME.ZIP");
    Lines args = {"/HATCH"};
    // The path lies in the test's own directory and is not known when the table is built, so the
    // placeholder is replaced here.
    for (const std::string& arg : c.args)
        args.push_back(arg == "FILE" ? put_hatched() : arg);
    build_databases();
    // Standard input holds a fitting answer to each of the three questions. A run that read them
    // would go on and hatch the file, so code 1 proves that they were ignored.
    RunResult run = run_fendo(args, dir.path(), "TESTFILE\rNEWFILE.ZIP\rA file\r");
    EXPECT_EQ(run.exit_code, 1) << run.out;
    EXPECT_NE(run.out.find(c.shown), std::string::npos) << run.out;
    EXPECT_TRUE(logged(c.marker, c.logged)) << read_file(path("fendo.log"));
    EXPECT_EQ(run.out.find("Creating TIC file"), std::string::npos) << run.out;
    EXPECT_EQ(tic_out_names(), Lines{});
    EXPECT_EQ(names_in("outbound"), Lines{});
    // A refused file must not be recorded, or a corrected second try would count as a dupe.
    EXPECT_EQ(names_in("dupes"), Lines{});
}

INSTANTIATE_TEST_SUITE_P(Hatch, HatchFailure, ::testing::ValuesIn(FAILURE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

class HatchAgain : public HatchNode {};

// The first hatch records the file, the second is refused by its CRC, and the third passes with
// /NODUP although the content is the same.
TEST_F(HatchAgain, DupeEndsWithCodeOneAndNodupHatchesItAgain)
{
    add_forward_area(AREA, {"2:280/3"});
    add_downlink("2:280/3");
    ASSERT_EQ(hatch_file().exit_code, 0);
    ASSERT_EQ(tic_out_names().size(), 1u);

    RunResult dupe = hatch_file();
    EXPECT_EQ(dupe.exit_code, 1) << dupe.out;
    EXPECT_NE(dupe.out.find(" \u25A0 Finding CRC - " + crc_hex(HATCHED_CONTENT) +
                            "\n * Error : File is dupe!\n"),
              std::string::npos)
        << dupe.out;
    EXPECT_TRUE(logged('*', "Error : File is dupe in this area"));
    EXPECT_EQ(tic_out_names().size(), 1u);
    // Still the two lines of the first hatch, file and TIC; the refused run added nothing.
    EXPECT_EQ(flow_lines("outbound/01180003.clo").size(), 2u);

    Lines nodup = {"/HATCH", "/a", AREA, "/f", put_hatched(), "/d", "Again", "/NODUP"};
    RunResult again = hatch(nodup);
    EXPECT_EQ(again.exit_code, 0) << again.out;
    EXPECT_EQ(tic_out_names().size(), 2u);
    // The new delivery is appended, so the flow file now has two pairs of file and TIC.
    EXPECT_EQ(flow_lines("outbound/01180003.clo").size(), 4u);
}

// The dupe file gets the file only once every system has it, so the sysop can run a hatch that
// stopped on the way once more.
TEST_F(HatchAgain, FailedDeliveryStopsTheHatchWithCodeOneAndCanBeRunAgain)
{
    add_forward_area(AREA, {"2:280/3", "2:280/4"});
    add_downlink("2:280/3");
    add_downlink("2:280/4");
    // A directory where the first system's flow file belongs: its attach cannot be written.
    std::filesystem::create_directories(path("outbound/01180003.clo"));
    RunResult run = hatch_file();
    EXPECT_EQ(run.exit_code, 1) << run.out;
    EXPECT_NE(run.out.find("\n The hatch stops here; the systems not served yet do not get the "
                           "file\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("TIC is kept"), std::string::npos) << run.out;
    // Delivery stops at the first failure: system 4 is not even tried, although its own flow file
    // could be written.
    EXPECT_EQ(run.out.find("Sending to : 2:280/4"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Done"), std::string::npos) << run.out;
    EXPECT_EQ(names_in("outbound"), Lines{"01180003.clo"});
    // The TIC that could not be attached is gone again.
    EXPECT_EQ(tic_out_names(), Lines{});
    // The middle of the log line is left open; its marker and its ending are what is checked.
    bool logged_stop = false;
    for (const std::string& line : log_lines())
        logged_stop |= line.starts_with("* ") && line.ends_with("; hatch stopped");
    EXPECT_TRUE(logged_stop) << read_file(path("fendo.log"));

    // With the directory out of the way the same command can deliver to both systems.
    std::filesystem::remove(path("outbound/01180003.clo"));
    RunResult again = hatch_file();
    EXPECT_EQ(again.exit_code, 0) << again.out;
    // Exactly one pair of file and TIC for each system, so the stopped run left nothing behind
    // that is sent twice.
    EXPECT_EQ(flow_lines("outbound/01180003.clo").size(), 2u);
    EXPECT_EQ(flow_lines("outbound/01180004.clo").size(), 2u);
    EXPECT_EQ(hatch_file().exit_code, 1);  // now a dupe
}

}  // namespace
