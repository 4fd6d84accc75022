// Whole hatch runs that fail: each ends with code 1, its text and log line, and sends nothing.
#include <filesystem>
#include <string>
#include <vector>

#include "hatch_node.h"

namespace {

// Runs the whole program with /HATCH and checks what the screen, the log, the outbound, the TIC
// directory and the dupe file hold afterwards. The table covers hatches refused for their
// arguments: each row builds one command line, and nothing may be left on disk for the mailer or
// the dupe check. The HatchAgain tests then hatch the same file repeatedly, where the dupe file
// left by one run decides the result of the next, so the order of the runs within a test matters.
struct FailureCase {
    const char* name;
    // The placeholder is needed because the table is built before a fixture exists, while the real
    // path comes from put_hatched during the test.
    Lines args;         // after /HATCH; "FILE" stands for the standard file's path
    // Only a part of the output, searched for anywhere in it.
    std::string shown;  // on the screen
    char marker;        // of the log line
    std::string logged;
    // Left empty in rows whose refused value needs no such check.
    std::string never_shown = "";  // a part of the value that must not reach the screen
};

// The rows differ in what stops the hatch: an area or file that is not found, a value missing
// without a terminal, or a value that is refused. A file that is not found is logged with '+', the
// rest with '*'. The limit on names is tested one character over it, with 256.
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
    // Values that would put lines of their own into the TIC, the flow file or the dupe file.
    {"DescriptionWithLineBreaks",
     {"/a", AREA, "/f", "FILE", "/d", "a\r\nPw STOLEN\r\nArea X"},
     "\n Error : Description holds a control character!\n",
     '*',
     "Hatch : Description holds a control character",
     "STOLEN"},
    {"DescriptionWithLineFeed",
     {"/a", AREA, "/f", "FILE", "/d", "a\nArea X"},
     "\n Error : Description holds a control character!\n",
     '*',
     "Hatch : Description holds a control character",
     "Area X"},
    {"DescriptionWithEscape",
     {"/a", AREA, "/f", "FILE", "/d", "a\x1b[2Jb"},
     "\n Error : Description holds a control character!\n",
     '*',
     "Hatch : Description holds a control character",
     "\x1b[2J"},
    {"DescriptionWithDelete",
     {"/a", AREA, "/f", "FILE", "/d", "a\x7f"},
     "\n Error : Description holds a control character!\n",
     '*',
     "Hatch : Description holds a control character",
     "a\x7f"},
    {"ReplacesWithCarriageReturn",
     {"/a", AREA, "/f", "FILE", "/d", "x", "/r", "OLD.ZIP\rPw X"},
     "\n Error : Replaces name holds a control character!\n",
     '*',
     "Hatch : Replaces name holds a control character",
     "Pw X"},
    {"ReplacesWithLineFeed",
     {"/a", AREA, "/f", "FILE", "/d", "x", "/r", "OLD.ZIP\nPw X"},
     "\n Error : Replaces name holds a control character!\n",
     '*',
     "Hatch : Replaces name holds a control character",
     "Pw X"},
    {"ReplacesWithEscape",
     {"/a", AREA, "/f", "FILE", "/d", "x", "/r", "\x1b]0;OLD.ZIP"},
     "\n Error : Replaces name holds a control character!\n",
     '*',
     "Hatch : Replaces name holds a control character",
     "\x1b]0;"},
    {"FileNameWithBlank",
     {"/a", AREA, "/f", "files/NEW FILE.ZIP", "/d", "x"},
     "\n Error : File name holds a blank!\n",
     '*',
     "Hatch : File name holds a blank"},
    {"LongFileNameWithBlank",
     {"/a", AREA, "/f", "files/a long file name.tar.gz", "/d", "x"},
     "\n Error : File name holds a blank!\n",
     '*',
     "Hatch : File name holds a blank"},
    // No file has such a name, so the name given is refused before it is looked for.
    {"NameOfMoreThan255Characters",
     {"/a", AREA, "/f", "files/" + std::string(256, 'n'), "/d", "x"},
     "\n Error : File name is longer than 255 characters!\n",
     '*',
     "Hatch : File name is longer than 255 characters"},
    {"NameOfATic",
     {"/a", AREA, "/f", "files/newfile.tic", "/d", "x"},
     "\n Error : File name is a TIC's name!\n",
     '*',
     "Hatch : File name is a TIC's name"},
    {"NameWithAWildcardCharacter",
     {"/a", AREA, "/f", "files/A*B.ZIP", "/d", "x"},
     "\n Error : File name holds a path or wildcard character (\\ : * ?)!\n",
     '*',
     "Hatch : File name holds a path or wildcard character (\\ : * ?)"},
    {"LongDescriptionWithLineFeed",
     {"/a", AREA, "/f", "FILE", "/d", "x", "/l", "fine", "/l", "a\nPw STOLEN"},
     "\n Error : Long description holds a control character!\n",
     '*',
     "Hatch : Long description holds a control character",
     "STOLEN"},
    {"FileNameWithLineFeed",
     {"/a", AREA, "/f", "files/NEW\nFILE.ZIP", "/d", "x"},
     "\n Error : File name holds a control character!\n",
     '*',
     "Hatch : File name holds a control character",
     "NEW\nFILE"},
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class HatchFailure : public HatchNode, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HatchFailure, EndsWithCodeOneItsTextAndNothingSent)
{
    const FailureCase& c = GetParam();
    add_forward_area(AREA, {"2:280/3"});
    add_downlink("2:280/3");
    // Files with a blank, a line feed or a wildcard in the name do exist, so these rows fail on
    // the name and not because the file is missing. Putting them here also makes sure that the
    // directory "files", which DirectoryIsNoFile passes, is there.
    for (const char* name :
         {"NEW FILE.ZIP", "NEW\nFILE.ZIP", "a long file name.tar.gz", "NEWFILE.TIC", "A*B.ZIP"})
        put_hatched(name);
    Lines args = {"/HATCH"};
    for (const std::string& arg : c.args)
        args.push_back(arg == "FILE" ? put_hatched() : arg);
    build_databases();
    // Standard input offers an answer to each of the three prompts. Were it read without a
    // terminal, the rows with a missing value would go on to hatch instead of ending with their
    // error.
    RunResult run = run_fendo(args, dir.path(), "TESTFILE\rNEWFILE.ZIP\rA file\r");
    EXPECT_EQ(run.exit_code, 1) << run.out;
    EXPECT_NE(run.out.find(c.shown), std::string::npos) << run.out;
    EXPECT_TRUE(logged(c.marker, c.logged)) << read_file(path("fendo.log"));
    EXPECT_EQ(run.out.find("Creating TIC file"), std::string::npos) << run.out;
    // Searching for an empty text always succeeds at position 0, so without this test the rows
    // that leave the field empty would fail.
    if (!c.never_shown.empty()) {
        EXPECT_EQ(run.out.find(c.never_shown), std::string::npos) << run.out;
        // The log must not hold the refused text either, as a line break in it would start a log
        // line of its own.
        EXPECT_EQ(read_file(path("fendo.log")).find(c.never_shown), std::string::npos);
    }
    EXPECT_EQ(tic_out_names(), Lines{});
    EXPECT_EQ(names_in("outbound"), Lines{});
    // Had a refused hatch been recorded, the corrected one could be turned away as a dupe.
    EXPECT_EQ(names_in("dupes"), Lines{});
}

INSTANTIATE_TEST_SUITE_P(Hatch, HatchFailure, ::testing::ValuesIn(FAILURE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

class HatchAgain : public HatchNode {};

TEST_F(HatchAgain, DupeEndsWithCodeOneAndNodupHatchesItAgain)
{
    add_forward_area(AREA, {"2:280/3"});
    add_downlink("2:280/3");
    // The starting point for the counts below: one hatch to one system leaves one TIC and two
    // lines in the flow file. The file's name is the net and node in hexadecimal, 280 being 0118
    // and 3 being 0003.
    ASSERT_EQ(hatch_file().exit_code, 0);
    ASSERT_EQ(tic_out_names().size(), 1u);

    RunResult dupe = hatch_file();
    EXPECT_EQ(dupe.exit_code, 1) << dupe.out;
    EXPECT_NE(dupe.out.find(" \u25A0 Finding CRC - " + crc_hex(HATCHED_CONTENT) +
                            "\n * Error : File is dupe!\n"),
              std::string::npos)
        << dupe.out;
    EXPECT_TRUE(logged('*', "Error : File is dupe in this area"));
    // The counts are still those of the first hatch, so the dupe was stopped before anything was
    // made for the system.
    EXPECT_EQ(tic_out_names().size(), 1u);
    EXPECT_EQ(flow_lines("outbound/01180003.clo").size(), 2u);

    // The same file as before; with /NODUP it goes out once more, which brings the totals to two
    // TICs and four flow lines.
    Lines nodup = {"/HATCH", "/a", AREA, "/f", put_hatched(), "/d", "Again", "/NODUP"};
    RunResult again = hatch(nodup);
    EXPECT_EQ(again.exit_code, 0) << again.out;
    EXPECT_EQ(tic_out_names().size(), 2u);
    EXPECT_EQ(flow_lines("outbound/01180003.clo").size(), 4u);
}

TEST_F(HatchAgain, AreaWithDupeCheckOffTakesAFileItsDupeFileHoldsAndRecordsNothing)
{
    add_forward_area(AREA, {"2:280/3"}, {{"dupe_check", "false"}});
    add_downlink("2:280/3");
    // The name and CRC of the very file hatched next, so with the dupe check on, this entry would
    // have it refused.
    const std::string dupes = std::string(HATCHED) + " " + crc_hex(HATCHED_CONTENT) + " 0\r\n";
    put("dupes/TESTFILE.DUP", dupes);
    RunResult run = hatch_file();
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(tic_out_names().size(), 1u);
    // Compared as a whole, so a second entry or a rewritten one would show as well as a lost one.
    EXPECT_EQ(read_file(path("dupes/TESTFILE.DUP")), dupes);
    // Nor does a file that the dupe file does not hold yet enter it.
    RunResult other =
        hatch({"/HATCH", "/a", AREA, "/f", put_hatched("OTHER.ZIP"), "/d", "Another file"});
    EXPECT_EQ(other.exit_code, 0) << other.out;
    EXPECT_EQ(tic_out_names().size(), 2u);
    EXPECT_EQ(read_file(path("dupes/TESTFILE.DUP")), dupes);
}

// A system whose attach cannot be written is named and left for the next run; the others are
// served. The dupe file gets the file only once every system has it, so the sysop can run the
// same hatch again, which serves only the system left.
TEST_F(HatchAgain, FailedDeliveryIsNamedTheOthersServedAndTheRunAgainServesIt)
{
    add_forward_area(AREA, {"2:280/3", "2:280/4"});
    add_downlink("2:280/3");
    add_downlink("2:280/4");
    // A directory where the first system's flow file belongs: its attach cannot be written.
    std::filesystem::create_directories(path("outbound/01180003.clo"));
    RunResult run = hatch_file();
    // One system left out is enough for code 1, although the other was served.
    EXPECT_EQ(run.exit_code, 1) << run.out;
    // The text runs on into the line for 2:280/4, which shows that the loop over the systems
    // continued after the failure.
    EXPECT_NE(run.out.find("\n This system does not get the file now; the hatch goes on with the "
                           "others\n \u25A0 Sending to : 2:280/4\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n Error : 1 system not served: 2:280/3; the same hatch run again "
                           "serves it\n"),
              std::string::npos)
        << run.out;
    // Neither a kept TIC nor a normal end may be reported, since the TIC for 2:280/3 is deleted
    // and the hatch is incomplete.
    EXPECT_EQ(run.out.find("TIC is kept"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Done"), std::string::npos) << run.out;
    // 01180003.clo is still the directory made above; only 01180004.clo was written by the run.
    EXPECT_EQ(names_in("outbound"), (Lines{"01180003.clo", "01180004.clo"}));
    EXPECT_EQ(flow_lines("outbound/01180004.clo").size(), 2u);
    // The TIC that could not be attached is gone again.
    EXPECT_EQ(tic_out_names().size(), 1u);
    bool logged_failure = false;
    // Only the start and the end of the line are compared, as the part between them is not fixed
    // by this test.
    for (const std::string& line : log_lines())
        logged_failure |= line.starts_with("* ") && line.ends_with("; system not served");
    EXPECT_TRUE(logged_failure) << read_file(path("fendo.log"));

    // Clears the way for a real flow file. This remove takes only an empty directory, so it would
    // throw if the failed run had put something into it.
    std::filesystem::remove(path("outbound/01180003.clo"));
    // Not refused as a dupe, because the first run, having missed a system, did not record the
    // file.
    RunResult again = hatch_file();
    EXPECT_EQ(again.exit_code, 0) << again.out;
    EXPECT_EQ(flow_lines("outbound/01180003.clo").size(), 2u);
    // Still two lines, not four: 2:280/4 had the file from the first run and is not served twice.
    EXPECT_EQ(flow_lines("outbound/01180004.clo").size(), 2u);
    // By now both systems have the file, so the second run entered it in the dupe file and this
    // third one is refused.
    EXPECT_EQ(hatch_file().exit_code, 1);  // now a dupe
}

}  // namespace
