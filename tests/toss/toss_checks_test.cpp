// Every failed check of a TIC: the TIC becomes .BAD, the error shows on screen and in the log,
// and the announced file stays where it was.
#include <functional>

#include "support/toss_node.h"

namespace {

// The fixture needs this name for its parameter type, while the struct's arrange function takes
// the fixture, so one of the two has to be declared ahead.
struct FailCase;

// Gives the case table access to the fixture's helpers.
class FailedCheck : public TossNode, public ::testing::WithParamInterface<FailCase> {
public:
    using TossNode::add_area;
    using TossNode::add_node;
    using TossNode::put;
};

// The message is the bare error text; the test adds the "ERROR : " prefix that screen and log
// share.
struct FailCase {
    const char* name;
    std::function<void(FailedCheck&, TicText&)> arrange;  // changes the node and the TIC
    const char* message;
};

void PrintTo(const FailCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each case spoils one thing in a setup that would otherwise be accepted, so the expected message
// identifies the check that stopped it.
const FailCase FAIL_CASES[] = {
    {"UnknownSender", [](FailedCheck&, TicText& t) { t.from = "2:280/9"; },
     "Security failure (unknown system 2:280/9)"},
    {"WrongPassword", [](FailedCheck&, TicText& t) { t.pw = "WRONG"; },
     "Security failure (wrong password)"},
    {"MissingPassword", [](FailedCheck&, TicText& t) { t.pw = ""; },
     "Security failure (wrong password)"},
    {"UnknownArea", [](FailedCheck&, TicText& t) { t.area = "NOSUCH"; }, "Area not found"},
    // Tags match whole: the area TESTFILE takes neither TEST nor TESTFILEX.
    {"TicAreaIsPrefixOfATag", [](FailedCheck&, TicText& t) { t.area = "TEST"; }, "Area not found"},
    {"TagIsPrefixOfTicArea", [](FailedCheck&, TicText& t) { t.area = "TESTFILEX"; },
     "Area not found"},
    {"NoAreaLine", [](FailedCheck&, TicText& t) { t.area = ""; }, "Area not found"},
    {"NotConnected",
     [](FailedCheck& n, TicText& t) {
         // The new node is known and the TIC carries its password, so the sender and password
         // checks pass and only the missing connection to TESTFILE is left to fail.
         n.add_node("2:280/3", "OTHER", "A");
         t.from = "2:280/3";
         t.pw = "OTHER";
     },
     "Security failure (not connected to TESTFILE)"},
    {"GroupMissing",
     [](FailedCheck& n, TicText& t) {
         n.add_area("GROUPB", {{"group", toml_str("B")}});
         t.area = "GROUPB";
     },
     "Security failure (group B not allowed)"},
    {"DirectoryInName", [](FailedCheck&, TicText& t) { t.file = "../TEST.ZIP"; },
     "File ../TEST.ZIP does not exist"},
    {"BackslashInName", [](FailedCheck&, TicText& t) { t.file = "..\\TEST.ZIP"; },
     "File ..\\TEST.ZIP does not exist"},
    {"DriveInName", [](FailedCheck&, TicText& t) { t.file = "C:TEST.ZIP"; },
     "File C:TEST.ZIP does not exist"},
    {"WildcardInName", [](FailedCheck&, TicText& t) { t.file = "*.ZIP"; },
     "File *.ZIP does not exist"},
    {"CrcMismatch", [](FailedCheck&, TicText& t) { t.crc = "DEADBEEF"; },
     "CRC failure on inbound file"},
    {"Dupe",
     [](FailedCheck& n, TicText&) {
         // Name and CRC both match the announced file, and the record lies in the dupe file of the
         // area the TIC names.
         n.put("dupes/TESTFILE.DUP", "TEST.ZIP " + crc_hex(FILE_CONTENT) + " 0\r\n");
     },
     "File is a dupe"},
    {"ExistsWithoutReplace",
     [](FailedCheck& n, TicText&) { n.put("areas/TESTFILE/TEST.ZIP", "old file"); },
     "File move failed"},
};

// The order matters: the standard area exists before arrange adds to the node, and arrange edits
// the TIC before it is written to the inbound.
TEST_P(FailedCheck, KeepsTicAsBadAndReportsError)
{
    const FailCase& c = GetParam();
    add_area(AREA);
    TicText tic;
    c.arrange(*this, tic);
    // A file outside the inbound that a name with a directory part could reach.
    put("TEST.ZIP", "outside");
    put_file_and_tic(tic);
    // Taken after arrange and before the toss, so the later comparison shows what the toss itself
    // did to the list.
    std::string list_before = read_file(path("areas/TESTFILE/FILES.BBS"));

    RunResult run = toss();

    // A rejected TIC is no failure of the run: the exit code stays 0 and the closing line still
    // appears.
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_TRUE(file_exists(path("inbound/TEST.BAD")));
    EXPECT_FALSE(file_exists(path("inbound/TEST.TIC")));
    // The kept copy must equal the text that was sent, with nothing added about the error.
    EXPECT_EQ(read_file(path("inbound/TEST.BAD")), tic.to_text());
    // The line breaks at both ends make the message fill its row, so extra text after it would
    // fail the test.
    EXPECT_NE(run.out.find("\n  ERROR : " + std::string(c.message) + "\n"), std::string::npos)
        << run.out;
    EXPECT_TRUE(logged('*', "ERROR : " + std::string(c.message)));
    EXPECT_EQ(read_file(path("inbound/TEST.ZIP")), FILE_CONTENT);
    // From the inbound, ../TEST.ZIP leads to this file; its content shows that it was neither
    // moved nor overwritten.
    EXPECT_EQ(read_file(path("TEST.ZIP")), "outside");
    EXPECT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")), list_before);
    EXPECT_NE(run.out.find("Tic processing done."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Toss, FailedCheck, ::testing::ValuesIn(FAIL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
