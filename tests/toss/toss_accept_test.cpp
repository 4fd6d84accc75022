// TICs that pass every check: the file reaches its area, is listed, and the TIC is deleted.
#include <string>
#include <vector>

#include "support/toss_node.h"
#include "version.h"

namespace {

using Names = std::vector<std::string>;

// The name is padded to 12 columns and followed by a space, so TEST.ZIP (8 characters) has five
// spaces before [00]. The entry ends in CR LF, and the comparison with FILES.BBS is byte for byte.
const std::string ENTRY = "TEST.ZIP     [00] A test file\r\n";

class Accepted : public TossNode {};

// Follows one valid TIC through every place it leaves a trace: area directory, file list, inbound,
// dupe file and screen.
TEST_F(Accepted, GoodTicIsMovedListedAndDeleted)
{
    add_area(AREA);
    put_file_and_tic();

    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(read_file(path("areas/TESTFILE/TEST.ZIP")), FILE_CONTENT);
    EXPECT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")), ENTRY);
    EXPECT_EQ(names_in("inbound"), Names{});
    std::string dupes = read_file(path("dupes/TESTFILE.DUP"));
    // rfind with position 0 can match only at the start, so this tests a prefix: name, CRC and a
    // space. Whatever follows in the record is left unchecked.
    EXPECT_EQ(dupes.rfind("TEST.ZIP " + crc_hex(FILE_CONTENT) + " ", 0), 0u) << dupes;
    // Each text starts and ends with a line break, so it must fill a whole row of the output; a
    // longer row that merely contains it does not count.
    const Names shown_lines = {
        "\nProcessing TEST.TIC\n",
        "\n    File : TEST.ZIP\n",
        "\n    Area : TESTFILE\n",
        "\n    From : 2:280/2\n",
        "\n    Desc : A test file\n",
        "\n    Checking CRC : " + crc_hex(FILE_CONTENT) + " - OK!\n",
        "\n    Moving to : " + path("areas/TESTFILE") + "/TEST.ZIP\n",
        "\nTic processing done.\n",
    };
    for (const std::string& shown : shown_lines)
        EXPECT_NE(run.out.find(shown), std::string::npos) << shown << "\n" << run.out;
    EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
}

// Having nothing to do is a success, exit code 0, but the closing line of a real run must not
// appear.
TEST_F(Accepted, EmptyInboundSaysSo)
{
    add_area(AREA);
    RunResult run = toss();
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.out.find("No TIC files to process\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Tic processing done."), std::string::npos) << run.out;
}

struct AcceptCase {
    const char* name;
    TicText tic;
    // May differ from tic.file in letter case only. The file has to be found all the same, and it
    // is then stored under the spelling of the TIC.
    const char* stored_as;  // the inbound name of the announced file
};

// The standard TIC with one change.
TicText with(void (*change)(TicText&))
{
    // Starts from a fresh default TIC on each call, so no case inherits a change from another. The
    // lambdas in the table capture nothing, which lets them convert to the plain function pointer.
    TicText tic;
    change(tic);
    return tic;
}

// Letter case is ignored in the password, the area tag and the file name, and neither an empty CRC
// nor 0 may cause a rejection. In LowerCaseFileOnDisk the TIC says TEST.ZIP while the inbound
// holds test.zip, and the area must end up with TEST.ZIP.
const AcceptCase ACCEPT_CASES[] = {
    {"PasswordInOtherCase", with([](TicText& t) { t.pw = "secret"; }), "TEST.ZIP"},
    {"NoCrcLine", with([](TicText& t) { t.crc = ""; }), "TEST.ZIP"},
    {"CrcZero", with([](TicText& t) { t.crc = "0"; }), "TEST.ZIP"},
    {"AreaTagInOtherCase", with([](TicText& t) { t.area = "testfile"; }), "TEST.ZIP"},
    {"LowerCaseFileOnDisk", TicText{}, "test.zip"},
    {"LowerCaseNameInTic", with([](TicText& t) { t.file = "test.zip"; }), "TEST.ZIP"},
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// the struct; failures then show the case name.
void PrintTo(const AcceptCase& c, std::ostream* os)
{
    *os << c.name;
}

class AcceptedVariant : public TossNode, public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(AcceptedVariant, IsPlacedUnderTheTicName)
{
    const AcceptCase& c = GetParam();
    add_area(AREA);
    put(std::string("inbound/") + c.stored_as, FILE_CONTENT);
    put_tic(c.tic);

    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(names_in("inbound"), Names{}) << run.out;
    // Comparing the whole directory also proves that no second copy was left under the inbound
    // spelling.
    EXPECT_EQ(names_in("areas/TESTFILE"), (Names{"FILES.BBS", c.tic.file})) << run.out;
    EXPECT_EQ(read_file(path("areas/TESTFILE/" + c.tic.file)), FILE_CONTENT);
    std::string list = read_file(path("areas/TESTFILE/FILES.BBS"));
    EXPECT_EQ(list.rfind(c.tic.file + " ", 0), 0u) << list;
    EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
}

// The generated test names need to be unique and made of letters and digits, so the name field of
// a case may hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Toss, AcceptedVariant, ::testing::ValuesIn(ACCEPT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The same CRC, DEADBEEF, makes a TIC fail when the check is on. Here the file is placed and the
// checking line is not shown at all.
TEST_F(Accepted, CrcCheckOffAcceptsWrongCrc)
{
    config("crc_check", "false");
    add_area(AREA);
    TicText tic;
    tic.crc = "DEADBEEF";
    put_file_and_tic(tic);

    RunResult run = toss();

    EXPECT_TRUE(file_exists(path("areas/TESTFILE/TEST.ZIP"))) << run.out;
    EXPECT_EQ(run.out.find("Checking CRC"), std::string::npos) << run.out;
}

TEST_F(Accepted, SameFileInAnotherAreaIsNoDupe)
{
    add_area(AREA);
    add_area("OTHERS");
    // The record matches the file in name and CRC, but it belongs to TESTFILE while the TIC names
    // OTHERS. Dupes are therefore looked up per area.
    put("dupes/TESTFILE.DUP", "TEST.ZIP " + crc_hex(FILE_CONTENT) + " 0\r\n");
    TicText tic;
    tic.area = "OTHERS";
    put_file_and_tic(tic);

    RunResult run = toss();

    EXPECT_EQ(read_file(path("areas/OTHERS/TEST.ZIP")), FILE_CONTENT) << run.out;
}

struct DupeOffCase {
    const char* name;
    // Both switches are kept as text because they are written into the configuration as given:
    // "true" or "false".
    const char* config_check;  // dupe_check of the configuration
    const char* area_check;    // dupe_check of the area
};

void PrintTo(const DupeOffCase& c, std::ostream* os)
{
    *os << c.name;
}

class DupeCheckOff : public TossNode, public ::testing::WithParamInterface<DupeOffCase> {};

// Either switch off lets a file already in the dupe file through and records nothing.
TEST_P(DupeCheckOff, AcceptsARepeatedFile)
{
    config("dupe_check", GetParam().config_check);
    add_area(AREA, {{"dupe_check", GetParam().area_check}});
    const std::string dupes = "TEST.ZIP " + crc_hex(FILE_CONTENT) + " 0\r\n";
    put("dupes/TESTFILE.DUP", dupes);
    put_file_and_tic();

    RunResult run = toss();

    EXPECT_EQ(read_file(path("areas/TESTFILE/TEST.ZIP")), FILE_CONTENT) << run.out;
    EXPECT_EQ(names_in("inbound"), Names{}) << run.out;
    EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
    // Equality with the single planted record shows that the accepted file was not appended as a
    // second one.
    EXPECT_EQ(read_file(path("dupes/TESTFILE.DUP")), dupes);
}

// Each case leaves the other switch on, so each proves that one switch alone is enough.
INSTANTIATE_TEST_SUITE_P(Toss, DupeCheckOff,
                         ::testing::Values(DupeOffCase{"OffForTheArea", "true", "false"},
                                           DupeOffCase{"OffInTheConfiguration", "false", "true"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Accepted, LogHoldsRunLinesAndEnabledDetailsOnly)
{
    // Levels 1 (area) and 6 (CRC) on, every other detail off.
    config("log_levels", "[0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]");
    // A level is the zero-based position in the list above, so the two ones stand at positions 1
    // and 6.
    add_area(AREA);
    put_file_and_tic();
    TicText second;
    second.file = "TWO.ZIP";
    second.crc = crc_hex("two");
    put("inbound/TWO.ZIP", "two");
    put_tic(second, "TWO.TIC");

    RunResult run = toss();
    ASSERT_EQ(run.exit_code, 0) << run.out;

    std::vector<std::string> lines = log_lines();
    // Stops the test before the indexing below if the log is too short for its empty first line,
    // the start line and the end line.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "");
    EXPECT_TRUE(lines[1].starts_with("+ ") &&
                lines[1].ends_with(" FENDO Fendo " FENDO_VERSION " started"))
        << lines[1];
    EXPECT_TRUE(lines.back().starts_with("+ ") && lines.back().ends_with(" FENDO Fendo ended"))
        << lines.back();
    std::vector<std::string> always;
    // Lines marked "+" appear whatever the levels are. " FENDO " is 7 characters long, so adding 7
    // to its position skips the time stamp and the program name. The run time differs from run to
    // run and is masked as T.
    for (const std::string& line : lines)
        if (line.starts_with("+ "))
            always.push_back(run_time_masked(line.substr(line.find(" FENDO ") + 7)));
    // The 27 bytes are the 24 of the standard file plus the 3 of "two". Comparing the full list
    // fixes the order as well: TEST.TIC before TWO.TIC, and the summary before the netmail scan.
    EXPECT_EQ(
        always,
        (Names{"Fendo " FENDO_VERSION " started", "TEST.TIC", "TWO.TIC",
               "Tossed 2 files (27 bytes) in 1 area, sent to 0 systems; 0 bad, 0 waiting; T s",
               "Scanning Netmail messages", "0 messages processed", "Fendo ended"}));
    EXPECT_TRUE(logged('#', "Area : TESTFILE"));
    EXPECT_TRUE(logged('*', "CRC  : " + crc_hex(FILE_CONTENT)));
    EXPECT_TRUE(logged('*', "CRC  : " + crc_hex("two")));
    // The labels of disabled details may not occur in any line, whatever its marker.
    for (const char* off : {"File : ", "Desc : ", "From : ", "Orig : "})
        for (const std::string& line : lines)
            EXPECT_EQ(line.find(off), std::string::npos) << line;
}

// No log_levels are set here, so the test relies on the node's starting configuration. The
// replaces value is needed to get a Replaces line; OLD.ZIP itself does not exist in the area.
TEST_F(Accepted, LogShowsEveryDetailWhenAllLevelsAreOn)
{
    add_area(AREA);
    TicText tic;
    tic.replaces = "OLD.ZIP";
    put_file_and_tic(tic);

    toss();

    EXPECT_TRUE(logged('#', "File : TEST.ZIP"));
    EXPECT_TRUE(logged('@', "Desc : A test file"));
    EXPECT_TRUE(logged('#', "Area : TESTFILE"));
    EXPECT_TRUE(logged('%', "From : 2:280/2"));
    EXPECT_TRUE(logged('%', "Orig : 2:280/2"));
    EXPECT_TRUE(logged('*', "CRC  : " + crc_hex(FILE_CONTENT)));
    EXPECT_TRUE(logged('#', "Replaces : OLD.ZIP"));
}

// The chain TESTFILE, SECOND, THIRD leads back to an area already walked (the parameter): to
// the first or to one in the middle.
class SecondaryLoop : public TossNode, public ::testing::WithParamInterface<const char*> {};

// With "testfile" the walk is TESTFILE, SECOND, THIRD and then stops at the first area; with
// "second" it stops at the middle one. Both give the same two log lines. Remembering only the
// starting area would let the second case circle forever.
TEST_P(SecondaryLoop, ChainStopsAtAnAreaAlreadyWalked)
{
    add_area(AREA, {{"secondary", toml_str("SECOND")}});
    add_area("SECOND", {{"secondary", toml_str("THIRD")}});
    add_area("THIRD", {{"secondary", toml_str(GetParam())}});
    put_file_and_tic();

    RunResult run = toss();

    ASSERT_EQ(run.exit_code, 0) << run.out;
    EXPECT_TRUE(file_exists(path("areas/TESTFILE/TEST.ZIP")));
    std::vector<std::string> walked;
    for (const std::string& line : log_lines())
        if (line.find("Processing Secondary area") != std::string::npos)
            walked.push_back(line.substr(line.find(" FENDO ") + 7));
    EXPECT_EQ(walked,
              (Names{"Processing Secondary area SECOND", "Processing Secondary area THIRD"}));
    EXPECT_NE(run.out.find("\nProcessing Secondary area THIRD\n"), std::string::npos) << run.out;
    // The secondary areas only forward: nothing is placed or listed there.
    EXPECT_EQ(names_in("areas/SECOND"), Names{});
}

// The lower-case tags differ from the configured TESTFILE and SECOND, so the loop is recognised
// only if tags are compared without regard to case.
INSTANTIATE_TEST_SUITE_P(Toss, SecondaryLoop, ::testing::Values("testfile", "second"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
