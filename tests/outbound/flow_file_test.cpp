// Flow-file attaches: the lines, the flavour extensions, point directories, zone outbounds and
// the domain rules of the outbound lookup; and the flow files read back for what is still to
// be sent.
#include "outbound/flow_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/config.h"
#include "outbound/attach.h"
#include "outbound/flow_read.h"
#include "outbound/outbound_dir.h"
#include "outbound_fixture.h"
#include "system/fixed_field.h"

namespace {

// Drive letter and backslashes must reach the flow file unchanged; the rows compare the whole
// line, so a converted separator would show up.
constexpr const char* FILE_PATH = "C:\\FILES\\TEST.ZIP";

// One set of attach flags with the flow file it must select and that file's complete contents,
// prefix character and newline included.
struct LineCase {
    uint16_t flags;
    const char* flow_name;
    const char* line;
};

class FlowLineTest : public OutboundTest, public ::testing::WithParamInterface<LineCase> {};

// The base name is net and node as four hex digits each: 123 is 007b and 456 is 01c8, hence
// 007b01c8 in each row.
TEST_P(FlowLineTest, OneLineInTheFlowFileOfTheFlavour)
{
    const LineCase& c = GetParam();
    Address to = addr_of("2:123/456");
    ASSERT_EQ(attach(&to, FILE_PATH, c.flags), 1);
    // Comparing the whole directory listing also proves that no second flow file was made for a
    // flavour that lost.
    EXPECT_EQ(names_in("out"), std::vector<std::string>{c.flow_name});
    EXPECT_EQ(read_file(path("out/") + c.flow_name), c.line);
    EXPECT_EQ(screen(), "");
}

// When several flavours are set, crash wins over direct and direct over hold: DIRECT | HOLD gives
// .dlo, and CRASH with either gives .clo. Without a flavour the extension is .flo. The prefix is
// chosen independently of that: '^' for ATT_KFS, '#' for ATT_TFS, and '#' alone when both are set.
INSTANTIATE_TEST_SUITE_P(
    FlagsAndFlavours, FlowLineTest,
    ::testing::Values(LineCase{0, "007b01c8.flo", "C:\\FILES\\TEST.ZIP\n"},
                      LineCase{ATT_HOLD, "007b01c8.hlo", "C:\\FILES\\TEST.ZIP\n"},
                      LineCase{ATT_DIRECT | ATT_HOLD, "007b01c8.dlo", "C:\\FILES\\TEST.ZIP\n"},
                      LineCase{ATT_CRASH | ATT_HOLD, "007b01c8.clo", "C:\\FILES\\TEST.ZIP\n"},
                      LineCase{ATT_CRASH | ATT_DIRECT, "007b01c8.clo", "C:\\FILES\\TEST.ZIP\n"},
                      LineCase{ATT_KFS, "007b01c8.flo", "^C:\\FILES\\TEST.ZIP\n"},
                      LineCase{ATT_TFS, "007b01c8.flo", "#C:\\FILES\\TEST.ZIP\n"},
                      LineCase{ATT_TFS | ATT_KFS, "007b01c8.flo", "#C:\\FILES\\TEST.ZIP\n"},
                      LineCase{ATT_DIRECT | ATT_KFS, "007b01c8.dlo", "^C:\\FILES\\TEST.ZIP\n"}));

TEST_F(OutboundTest, LinesAreAppendedBehindWhatTheFlowFileHolds)
{
    // The old content mixes a CRLF line with an LF line. Both must survive byte for byte, while
    // the new lines end in a bare newline.
    write_file(path("out/007b01c8.flo"), "^/var/old.tic\r\nkeep\n");
    Address to = addr_of("2:123/456");
    ASSERT_EQ(attach(&to, "/files/a.zip", 0), 1);
    ASSERT_EQ(attach(&to, "/files/b.zip", ATT_KFS), 1);
    EXPECT_EQ(read_file(path("out/007b01c8.flo")),
              "^/var/old.tic\r\nkeep\n/files/a.zip\n^/files/b.zip\n");
}

TEST_F(OutboundTest, FlowFileInAnotherCaseIsReused)
{
    // Net 250 is 00fa and node 2 is 0002, so the upper-case file is the one for 2:250/2. A
    // case-sensitive lookup would create 00fa0002.flo beside it, and the listing would then hold
    // two names.
    write_file(path("out/00FA0002.FLO"), "old\n");
    Address to = addr_of("2:250/2");
    ASSERT_EQ(attach(&to, "/files/a.zip", 0), 1);
    EXPECT_EQ(names_in("out"), std::vector<std::string>{"00FA0002.FLO"});
    EXPECT_EQ(read_file(path("out/00FA0002.FLO")), "old\n/files/a.zip\n");
}

TEST_F(OutboundTest, PointLineGoesIntoThePointDirectoryOfItsBoss)
{
    // The point directory carries the boss node's hex name with .pnt. Inside it the flow file is
    // named after the point number alone, as eight hex digits: point 7 gives 00000007.
    make_dir("out/007b01c8.pnt");
    Address to = addr_of("2:123/456.7");
    ASSERT_EQ(attach(&to, "/files/a.zip", ATT_HOLD), 1);
    EXPECT_EQ(names_in("out/007b01c8.pnt"), std::vector<std::string>{"00000007.hlo"});
    EXPECT_EQ(read_file(path("out/007b01c8.pnt/00000007.hlo")), "/files/a.zip\n");
}

TEST_F(OutboundTest, PointDirectoryInAnotherCaseIsUsed)
{
    make_dir("out/007B01C8.PNT");
    // Point 300 is 0x12c, which gives 0000012c and shows that the number is written in hex rather
    // than decimal.
    Address to = addr_of("2:123/456.300");
    ASSERT_EQ(attach(&to, "/files/a.zip", 0), 1);
    EXPECT_EQ(names_in("out"), std::vector<std::string>{"007B01C8.PNT"});
    EXPECT_EQ(read_file(path("out/007B01C8.PNT/0000012c.flo")), "/files/a.zip\n");
}

TEST_F(OutboundTest, MissingPointDirectoryIsCreatedInTheOutbound)
{
    Address to = addr_of("2:123/456.7");
    EXPECT_EQ(attach(&to, "/files/a.zip", 0), 1);
    EXPECT_EQ(names_in("out"), std::vector<std::string>{"007b01c8.pnt"});
    EXPECT_EQ(read_file(path("out/007b01c8.pnt/00000007.flo")), "/files/a.zip\n");
    EXPECT_EQ(screen(), "");
}

TEST_F(OutboundTest, PointDirectoryIsNotMadeWithoutItsZoneOutbound)
{
    add_domain("a", 1, "alt");
    Address no_outbound = addr_of("3:633/2.1");
    EXPECT_EQ(attach(&no_outbound, "/files/a.zip", 0), 0);
    EXPECT_EQ(screen(), "Couldn't open point directory\n");
    EXPECT_FALSE(file_exists(path("alt.003")));
    EXPECT_TRUE(names_in("out").empty());
}

TEST_F(OutboundTest, FileInTheWayOfAPointDirectoryIsReported)
{
    write_file(path("out/007b01c8.pnt"), "");
    Address to = addr_of("2:123/456.7");
    EXPECT_EQ(attach(&to, "/files/a.zip", 0), 0);
    EXPECT_EQ(names_in("out"), std::vector<std::string>{"007b01c8.pnt"});
    EXPECT_EQ(screen(), "Error : Unable to open : " + path("out/007b01c8.pnt") + "/00000007.flo\n");
}

TEST_F(OutboundTest, FlowFileThatCannotBeOpenedIsReportedAndLogged)
{
    std::string missing = path("gone");
    // create_attach takes the directory as it is, without the outbound lookup, so a missing one is
    // only noticed when the flow file is opened. The screen names the full path, the log just the
    // failure.
    EXPECT_EQ(create_attach(0x00fa, 0x0002, missing.c_str(), "/files/a.zip", ATT_CRASH), 0);
    EXPECT_EQ(screen(), "Error : Unable to open : " + missing + "/00fa0002.clo\n");
    EXPECT_EQ(log_texts().back(), "* Unable to create OMMM attach");
}

TEST_F(OutboundTest, CreateAttachNamesTheFlowFileFromTheTwoNumbers)
{
    std::string out = path("out");
    // Net 0 still fills its four digits, so the name keeps its fixed width of eight.
    ASSERT_EQ(create_attach(0, 0x01c8, out.c_str(), "/f", ATT_DIRECT | ATT_TFS), 1);
    EXPECT_EQ(read_file(path("out/000001c8.dlo")), "#/f\n");
}

TEST_F(OutboundTest, DoubleAttachAppendsBothLinesInOrder)
{
    Address to = addr_of("2:123/456");
    // The one flags value applies to both paths, so each line gets the '^'.
    ASSERT_EQ(double_attach(&to, "/files/a.zip", "/tics/TK000001.TIC", ATT_KFS | ATT_CRASH), 1);
    EXPECT_EQ(read_file(path("out/007b01c8.clo")), "^/files/a.zip\n^/tics/TK000001.TIC\n");
}

TEST_F(OutboundTest, AttachWithTicAddsTheFileAndItsTicToBeDeleted)
{
    const struct {
        uint16_t flags;
        const char* flow_name;
        const char* lines;
    } cases[] = {
        {ATT_CRASH, "007b01c8.clo", "/files/a.zip\n^/tics/TK000001.TIC\n"},
        {0, "007b01c8.flo", "/files/a.zip\n^/tics/TK000001.TIC\n"},
        {ATT_HOLD | ATT_TFS, "007b01c8.hlo", "#/files/a.zip\n#/tics/TK000001.TIC\n"},
    };
    Address to = addr_of("2:123/456");
    for (const auto& c : cases) {
        ASSERT_EQ(attach_with_tic(&to, "/files/a.zip", "/tics/TK000001.TIC", c.flags), 1);
        EXPECT_EQ(read_file(path(std::string("out/") + c.flow_name)), c.lines) << c.flow_name;
    }
    // A point of a zone whose outbound does not exist has no directory to go to.
    Address point = addr_of("3:123/456.9");
    EXPECT_EQ(attach_with_tic(&point, "/files/a.zip", "/tics/TK000001.TIC", 0), 0);
    EXPECT_EQ(names_in("out"),
              (std::vector<std::string>{"007b01c8.clo", "007b01c8.flo", "007b01c8.hlo"}));
}

TEST_F(OutboundTest, DoubleAttachFailsWithoutTheDirectory)
{
    Address to = addr_of("3:123/456.9");
    EXPECT_EQ(double_attach(&to, "/files/a.zip", "/tics/TK000001.TIC", 0), 0);
    EXPECT_TRUE(names_in("out").empty());
}

// The outbound lookup: the main outbound is "out" for zone 2 (record "fidonet"); the cases
// add records and directories.
struct Record {
    const char* name;
    int zone;
    const char* outbound;
};

// A result of 1 means that a path was chosen, not that the directory exists:
// NoneExistsGivesTheLastCandidate expects 1 with no zone directory made.
struct LookupCase {
    const char* label;
    std::vector<Record> more_records;
    std::vector<const char*> dirs;  // directories made besides "out"
    const char* dest;
    int result;
    const char* out;  // the outbound written (relative), when result is 1
};

class OutboundLookupTest : public OutboundTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(OutboundLookupTest, FindsTheOutboundOfZoneAndDomain)
{
    const LookupCase& c = GetParam();
    // Records go in behind "fidonet" in the order of the row, and that order decides which
    // candidate is tried first.
    for (const Record& r : c.more_records)
        add_domain(r.name, r.zone, r.outbound);
    for (const char* d : c.dirs)
        make_dir(d);
    Address to = addr_of(c.dest);
    char out[OUTBOUND_PATH_MAX] = "unchanged";
    ASSERT_EQ(find_out_direct(&to, out), c.result);
    // The path is compared only on success; a row with result 0 has a null `out`, which must not
    // reach path().
    if (c.result) {
        EXPECT_EQ(std::string(out), path(c.out));
    }
}

// The main zone gives "out" whatever the domain. For another zone, the zone is appended as three
// hex digits, so zone 10 gives .00a. Without a domain, the outbounds of all records are tried in
// list order, whatever their own zones; the first existing directory wins, otherwise the last
// candidate is returned. With a domain, only a further record of exactly that name counts and its
// directory must exist. A directory found in another case is still returned in the lower-case
// spelling.
INSTANTIATE_TEST_SUITE_P(
    Rules, OutboundLookupTest,
    ::testing::Values(
        LookupCase{"MainZone", {}, {}, "2:123/456", 1, "out"},
        LookupCase{"MainZoneAnyDomain", {}, {}, "2:123/456@othernet", 1, "out"},
        LookupCase{"ZoneOutbound", {}, {"out.003"}, "3:633/2", 1, "out.003"},
        LookupCase{"ZoneTenIsHex", {}, {"out.00a"}, "10:1/2", 1, "out.00a"},
        LookupCase{"ZoneOutboundInAnotherCase", {}, {"OUT.003"}, "3:633/2", 1, "out.003"},
        LookupCase{"FurtherRecordInListOrder",
                   {{"a", 1, "alt"}, {"b", 4, "b"}},
                   {"alt.003", "b.003"},
                   "3:633/2",
                   1,
                   "alt.003"},
        LookupCase{"MainBeforeFurtherRecords",
                   {{"a", 1, "alt"}},
                   {"out.003", "alt.003"},
                   "3:633/2",
                   1,
                   "out.003"},
        LookupCase{"NoneExistsGivesTheLastCandidate",
                   {{"a", 1, "alt"}, {"b", 4, "b"}},
                   {},
                   "3:633/2",
                   1,
                   "b.003"},
        LookupCase{"DomainRecord",
                   {{"othernet", 3, "other"}},
                   {"other.003", "out.003"},
                   "3:633/2@othernet",
                   1,
                   "other.003"},
        LookupCase{"DomainRecordWithoutDirectory",
                   {{"othernet", 3, "other"}},
                   {"out.003"},
                   "3:633/2@othernet",
                   0,
                   nullptr},
        LookupCase{"UnknownDomain",
                   {{"othernet", 3, "other"}},
                   {"other.003", "out.003"},
                   "3:633/2@thirdnet",
                   0,
                   nullptr},
        LookupCase{"DomainIsCaseSensitive",
                   {{"OtherNet", 3, "other"}},
                   {"other.003"},
                   "3:633/2@othernet",
                   0,
                   nullptr},
        LookupCase{"FirstRecordNameNotSearched", {}, {"out.003"}, "3:633/2@fidonet", 0, nullptr}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return info.param.label; });

TEST_F(OutboundTest, AttachToAZoneOutboundAndItsPoints)
{
    // make_dir creates one level only, so the zone outbound has to exist before the point
    // directory inside it. Net 633 is 0279 and node 10 is 000a.
    make_dir("out.003");
    make_dir("out.003/0279000a.pnt");
    Address node = addr_of("3:633/10");
    Address point = addr_of("3:633/10.1");
    ASSERT_EQ(attach(&node, "/f1", 0), 1);
    ASSERT_EQ(attach(&point, "/f2", 0), 1);
    EXPECT_EQ(read_file(path("out.003/0279000a.flo")), "/f1\n");
    EXPECT_EQ(read_file(path("out.003/0279000a.pnt/00000001.flo")), "/f2\n");
}

TEST_F(OutboundTest, NoZoneOutboundFailsInTheLastCandidate)
{
    // With neither out.003 nor alt.003 present, the lookup still succeeds with alt.003, the last
    // candidate. The failure therefore comes from opening the flow file, and the missing directory
    // is not created.
    add_domain("a", 1, "alt");
    Address to = addr_of("3:633/2");
    EXPECT_EQ(attach(&to, "/f", 0), 0);
    EXPECT_EQ(screen(), "Error : Unable to open : " + path("alt.003") + "/02790002.flo\n");
    EXPECT_EQ(log_texts().back(), "* Unable to create OMMM attach");
    EXPECT_FALSE(file_exists(path("alt.003")));
}

TEST_F(OutboundTest, UnknownDomainWritesNothing)
{
    make_dir("out.003");
    // Here the lookup itself fails because no record is named "thirdnet". An existing out.003 is
    // not used as a fallback, and the message differs from that of a flow file that cannot be
    // opened.
    Address to = addr_of("3:633/2@thirdnet");
    EXPECT_EQ(attach(&to, "/f", 0), 0);
    EXPECT_EQ(screen(), "Couldn't open attach directory!\n");
    EXPECT_TRUE(names_in("out.003").empty());
}

TEST_F(OutboundTest, PointDirectoryLookupKeepsTheDirectoryOnFailure)
{
    make_dir("out/00010002.pnt");
    Address found = addr_of("2:1/2.3");
    Address missing = addr_of("2:1/3.3");
    char dir[OUTBOUND_PATH_MAX];
    std::string out = path("out");
    set_field(dir, out);
    // `dir` is both input and output: the point directory is appended on success and the text
    // stays as it was on failure. Trying the missing point first lets the same buffer serve the
    // second call.
    EXPECT_EQ(find_point_direct(&missing, dir), 0);
    EXPECT_EQ(std::string(dir), out);
    EXPECT_EQ(find_point_direct(&found, dir), 1);
    // The appended part starts with a backslash although the rest of the path uses forward
    // slashes, so the comparison has to spell it that way.
    EXPECT_EQ(std::string(dir), out + "\\00010002.pnt");
}

// A line read back: what it attaches without its send-time prefix, or "" once the mailer has
// marked it sent. The line ends and the blanks a hand edit leaves behind the path go too.
TEST(PendingFlowPath, TakesThePrefixOffAndSkipsSentLines)
{
    const struct {
        const char* line;
        const char* path;
    } cases[] = {
        {"/hold/PASS.ZIP", "/hold/PASS.ZIP"},
        {"^/hold/PASS.ZIP", "/hold/PASS.ZIP"},
        {"-/hold/PASS.ZIP", "/hold/PASS.ZIP"},
        {"#/hold/PASS.ZIP", "/hold/PASS.ZIP"},
        {"@/hold/PASS.ZIP", "/hold/PASS.ZIP"},
        {"^PASS.ZIP\r", "PASS.ZIP"},
        {"#/hold/PASS.ZIP  \r", "/hold/PASS.ZIP"},
        {"/hold/PASS.ZIP \r \r", "/hold/PASS.ZIP"},
        {"~/hold/PASS.ZIP", ""},
        {"~^/hold/PASS.ZIP\r", ""},
        {"", ""},
        {" \r", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pending_flow_path(c.line), c.path) << c.line;
}

// Every domain record's outbound is read, with its zone outbounds and their point directories;
// an outbound that two records share is read once.
TEST_F(OutboundTest, PendingLinesComeFromTheFlowFilesOfEveryOutbound)
{
    add_domain("fido", 1, "out");
    add_domain("othernet", 99, "other");
    make_dir("out.003");
    make_dir("out.003/0279000a.pnt");
    make_dir("other");
    make_dir("other.063");
    make_dir("other.063/00010002.pnt");
    write_file(path("out/007b01c8.flo"), "^/f/A.ZIP\n~/f/SENT.ZIP\n");
    write_file(path("out.003/0279000a.clo"), "/f/B.ZIP\r\n");
    write_file(path("out.003/0279000a.pnt/00000001.hlo"), "#/f/C.ZIP\n");
    write_file(path("other/00010002.dlo"), "/f/D.ZIP\n");
    write_file(path("other.063/00010003.flo"), "@/f/E.ZIP\n");
    write_file(path("other.063/00010002.pnt/00000007.flo"), "-/f/F.ZIP\n");
    write_file(path("other.063/00010002.pnt/00000007.txt"), "/f/NOT.ZIP\n");

    PendingFlowLines pending = read_pending_flow_lines();
    std::sort(pending.paths.begin(), pending.paths.end());
    EXPECT_EQ(pending.paths, (std::vector<std::string>{"/f/A.ZIP", "/f/B.ZIP", "/f/C.ZIP",
                                                       "/f/D.ZIP", "/f/E.ZIP", "/f/F.ZIP"}));
    EXPECT_TRUE(pending.unreadable.empty());
}

}  // namespace
