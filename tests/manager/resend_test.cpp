// Whole runs of %RESEND: a file of an area the sender gets is sent to it alone again with a TIC
// of its own, as a hatch sends one; anything else is answered without a send.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "manager/manager_node.h"
#include "support/report_packets.h"
#include "version.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// The downlink's flow file (crash flavour).
constexpr const char* DOWNLINK_FLOW = "outbound/01180005.clo";
constexpr const char* TOOL = "PK\x03\x04 a useful tool";
const std::string LONG_NAME = "a-rather-long-file-name-of-2026.tar.gz";

class ResendNode : public ManagerNode {
protected:
    // UTILS (the downlink gets it) lists TOOL.ZIP and a long-named file; ARCHIVE, first in the
    // area list, holds a TOOL.ZIP of its own that its list does not name; GAMES (connected
    // to the uplink alone) lists GAME.ZIP; OLDAREA, connected to the downlink, is of no forward
    // group of it. A report takes hatched files too.
    void SetUp() override
    {
        ManagerNode::SetUp();
        const std::string both = "[" + toml_str(UPLINK) + ", " + toml_str(DOWNLINK) + "]";
        add_area("UTILS", {{"forward_group", toml_str("F")}, {"connected", both}});
        add_area("ARCHIVE", {{"forward_group", toml_str("F")}, {"connected", both}});
        add_area("GAMES", {{"forward_group", toml_str("F")}});
        put("areas/UTILS/TOOL.ZIP", TOOL);
        put("areas/UTILS/" + LONG_NAME, "a long-named archive");
        put("areas/UTILS/FILES.BBS",
            "TOOL.ZIP     [00] A useful tool\r\n" + LONG_NAME + " [00] The long one\r\n");
        put("areas/ARCHIVE/TOOL.ZIP", "an older tool");
        put("areas/ARCHIVE/FILES.BBS", "OTHER.ZIP    [00] Something else\r\n");
        put("areas/GAMES/GAME.ZIP", "PK\x03\x04 a game");
        put("areas/GAMES/FILES.BBS", "GAME.ZIP     [00] A game\r\n");
        put("areas/OLDAREA/OLD.ZIP", "old");
        put("areas/OLDAREA/FILES.BBS", "OLD.ZIP      [00] Old\r\n");
        fs::create_symlink("../GAMES/GAME.ZIP", path("areas/UTILS/LINK.ZIP"));
        put("report.tpl", REPORT_TEMPLATE);
        add_report(report_def(*this, {{"groups", toml_str("A")}, {"include_hatched", "true"}}));
    }

    // The files (not TICs) that the downlink's flow file sends, as paths in the node directory.
    Lines files_sent() const
    {
        Lines sent;
        for (const std::string& line : flow_lines(DOWNLINK_FLOW))
            if (!line.starts_with("^"))
                sent.push_back(fs::relative(line, dir.path()).string());
        return sent;
    }

    // The body of the only reply; fails the test when there is not exactly one.
    Lines only_reply()
    {
        std::vector<StoredMsg> sent = replies();
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? Lines{} : body(sent.back());
    }
};

struct ResendCase {
    const char* name;
    Lines lines;    // the request
    Lines results;  // its reply
    Lines sent;     // the files the downlink's flow file sends
};

void PrintTo(const ResendCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResendAnswer : public ResendNode, public testing::WithParamInterface<ResendCase> {};

TEST_P(ResendAnswer, SendsOnlyAFileOfAnAreaTheSenderGets)
{
    const ResendCase& c = GetParam();
    put_msg("10.msg", request(c.lines));
    run();
    EXPECT_EQ(only_reply(), c.results);
    EXPECT_EQ(files_sent(), c.sent);
    for (const std::string& result : c.results)
        EXPECT_TRUE(logged(MANAGER_MARK, result)) << result;
    // Sent again: no dupe record, no announcement, the file where it was.
    EXPECT_EQ(names_in("dupes"), Lines{});
    EXPECT_EQ(inbound_packets(*this), Lines{});
    EXPECT_EQ(read_file(path("areas/UTILS/TOOL.ZIP")), TOOL);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResendAnswer,
    testing::Values(
        ResendCase{"NamedArea",
                   {"%RESEND TOOL.ZIP utils"},
                   {"File TOOL.ZIP : Sent again from UTILS"},
                   {"areas/UTILS/TOOL.ZIP"}},
        // ARCHIVE comes first but does not list it; the name is found in any letter case.
        ResendCase{"FirstAreaListingIt",
                   {"%resend tool.zip"},
                   {"File tool.zip : Sent again from UTILS"},
                   {"areas/UTILS/TOOL.ZIP"}},
        ResendCase{"NamedAreaNeedsNoEntry",
                   {"%RESEND TOOL.ZIP ARCHIVE"},
                   {"File TOOL.ZIP : Sent again from ARCHIVE"},
                   {"areas/ARCHIVE/TOOL.ZIP"}},
        ResendCase{"LongName",
                   {"%RESEND " + LONG_NAME},
                   {"File " + LONG_NAME + " : Sent again from UTILS"},
                   {"areas/UTILS/" + LONG_NAME}},
        // A paused system asked for it, and gets it.
        ResendCase{"WhilePaused",
                   {"%PAUSE", "%RESEND TOOL.ZIP"},
                   {"Your files are paused", "File TOOL.ZIP : Sent again from UTILS"},
                   {"areas/UTILS/TOOL.ZIP"}},
        ResendCase{"AreaNotConnected",
                   {"%RESEND GAME.ZIP GAMES", "%RESEND GAME.ZIP", "%RESEND OLD.ZIP OLDAREA",
                    "%RESEND TOOL.ZIP NOSUCH"},
                   {"Area GAMES    : Not connected", "File GAME.ZIP : Not found",
                    "Area OLDAREA  : Not connected", "Area NOSUCH   : Not connected"},
                   {}},
        ResendCase{
            "Missing",
            {"%RESEND NOSUCH.ZIP UTILS", "%RESEND NOSUCH.ZIP", "%RESEND"},
            {"File NOSUCH.ZIP : Not found", "File NOSUCH.ZIP : Not found", "File  : Not found"},
            {}},
        // Nothing outside the area's directory, nor its list, a link or a pattern.
        ResendCase{
            "OutsideTheArea",
            {"%RESEND ../GAMES/GAME.ZIP UTILS", "%RESEND ..\\GAMES\\GAME.ZIP",
             "%RESEND /etc/passwd UTILS", "%RESEND .. UTILS", "%RESEND FILES.BBS UTILS",
             "%RESEND LINK.ZIP UTILS", "%RESEND *.ZIP UTILS", "%RESEND C:TOOL.ZIP UTILS"},
            {"File ../GAMES/GAME.ZIP : Not found", "File ..\\GAMES\\GAME.ZIP : Not found",
             "File /etc/passwd : Not found", "File .. : Not found", "File FILES.BBS : Not found",
             "File LINK.ZIP : Not found", "File *.ZIP : Not found", "File C:TOOL.ZIP : Not found"},
            {}}),
    [](const auto& info) { return std::string(info.param.name); });

using ResendTest = ResendNode;

// The TIC is built as a hatch builds one, for the downlink alone: our Path line, our Seenby
// line and one for each system of the area, its password; the description from the list.
TEST_F(ResendTest, TicIsBuiltAsAHatchBuildsOne)
{
    put_msg("10.msg", request({"%RESEND TOOL.ZIP"}));
    std::time_t before = std::time(nullptr);
    run();
    std::time_t after = std::time(nullptr);
    std::vector<Lines> tics = sent_tics(DOWNLINK_FLOW);
    ASSERT_EQ(tics.size(), 1u);
    const Lines& tic = tics[0];
    ASSERT_EQ(tic.size(), 12u) << testing::PrintToString(tic);
    EXPECT_EQ(
        Lines(tic.begin(), tic.begin() + 7),
        (Lines{"Area UTILS", "Origin 2:280/1", "From 2:280/1", "File TOOL.ZIP",
               "Desc A useful tool", "CRC " + crc_hex(TOOL), "Created by FENDO v" FENDO_VERSION}));
    EXPECT_TRUE(tic[7].starts_with("Path 2:280/1 ")) << tic[7];
    std::time_t when = std::stol(tic[7].substr(13));
    EXPECT_GE(when, before);
    EXPECT_LE(when, after);
    EXPECT_EQ(Lines(tic.begin() + 8, tic.end()),
              (Lines{"Seenby 2:280/1", "Seenby 2:280/2", "Seenby 2:280/5", "Pw PASSWD"}));
    EXPECT_TRUE(logged('&', "File TOOL.ZIP : Sent again from UTILS"));
    EXPECT_TRUE(log_holds(*this, "Sending TOOL.ZIP to : 2:280/5"));
    // The uplink of the area gets nothing.
    EXPECT_EQ(flow_lines("outbound/01180002.flo"), Lines{});
    EXPECT_EQ(names_in("outbound"), Lines{"01180005.clo"});
}

TEST_F(ResendTest, FilesPastTheFiftiethAreTooMany)
{
    Lines lines(51, "%RESEND TOOL.ZIP UTILS");
    put_msg("10.msg", request(lines));
    run();
    Lines expected(50, "File TOOL.ZIP : Sent again from UTILS");
    expected.push_back("File TOOL.ZIP : Too many files");
    EXPECT_EQ(only_reply(), expected);
    EXPECT_EQ(files_sent().size(), 50u);
    EXPECT_EQ(names_in("ticout").size(), 50u);
}

// The flow file cannot be written: the request stays and gets its answer again next run, when
// the file goes out.
TEST_F(ResendTest, FileThatCannotBeHandedOnIsAskedForAgainNextRun)
{
    fs::create_directories(path(DOWNLINK_FLOW));
    put_msg("10.msg", request({"%RESEND TOOL.ZIP"}));
    RunResult failed = run(6);
    EXPECT_EQ(only_reply(), (Lines{"File TOOL.ZIP : Not sent, asked again next run"}));
    EXPECT_TRUE(file_exists(path("netmail/10.msg")));
    EXPECT_NE(failed.out.find("The request is answered again next run"), std::string::npos)
        << failed.out;
    EXPECT_TRUE(log_holds(*this, "ERROR : Unable to attach"));
    EXPECT_EQ(names_in("ticout"), Lines{});

    fs::remove(path(DOWNLINK_FLOW));
    run_again();
    EXPECT_FALSE(file_exists(path("netmail/10.msg")));
    EXPECT_EQ(body(replies().back()), (Lines{"File TOOL.ZIP : Sent again from UTILS"}));
    EXPECT_EQ(files_sent(), (Lines{"areas/UTILS/TOOL.ZIP"}));
}

struct StoppedTossCase {
    const char* name;
    bool files_only;  // the sender gets files without TICs
};

void PrintTo(const StoppedTossCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResendAfterStoppedToss : public ResendNode,
                               public testing::WithParamInterface<StoppedTossCase> {};

// A toss stopped by a failed write keeps its record for the next run to finish; a file sent
// again after it is not entered there, where that run would take it for a send of the toss.
TEST_P(ResendAfterStoppedToss, FileSentAgainStaysOutOfTheTossRecord)
{
    add_node("2:280/6", "SIX", "A",
             {{"mgr_allowed", "true"},
              {"forward_groups", toml_str("F")},
              {"flavour", toml_str("C")},
              {"files_only", GetParam().files_only ? "true" : "false"}});
    add_area("DOCS", {{"forward_group", toml_str("F")},
                      {"connected", "[" + toml_str(UPLINK) + ", " + toml_str("2:280/6") + "]"}});
    put("areas/DOCS/DOC.TXT", "the manual");
    put("areas/DOCS/FILES.BBS", "DOC.TXT      [00] The manual\r\n");
    fs::create_directories(path("areas/FILES/FILES.BBS"));
    TicText tic;
    tic.area = "FILES";
    put_file_and_tic(tic);
    put_msg("10.msg", request_from(6, "SIX", {"%RESEND DOC.TXT"}));
    run(4);
    EXPECT_EQ(only_reply(), (Lines{"File DOC.TXT : Sent again from DOCS"}));
    EXPECT_NE(read_file(path("outbound/01180006.clo")).find("DOC.TXT"), std::string::npos);
    std::string record = read_file(path("fendo.tos"));
    EXPECT_NE(record.find("TEST.TIC"), std::string::npos) << record;
    EXPECT_EQ(record.find("DOCS"), std::string::npos) << record;
}

INSTANTIATE_TEST_SUITE_P(Senders, ResendAfterStoppedToss,
                         testing::Values(StoppedTossCase{"WithTics", false},
                                         StoppedTossCase{"FilesOnly", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
