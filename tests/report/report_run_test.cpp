// Announcement reports in whole toss runs: which definitions take a file, the message each
// report becomes, its split, the packets the messages share, and what a fault leaves.
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "report/report_file.h"
#include "support/file_size_limit.h"
#include "support/report_packets.h"
#include "support/toss_node.h"

namespace {

using Names = std::vector<std::string>;

// A second uplink, which sends the files of the group F area.
constexpr const char* F_UPLINK = "2:280/3";
constexpr const char* F_AREA = "FGROUP";

class ReportRun : public TossNode {
protected:
    void SetUp() override
    {
        add_area(AREA);
        put("report.tpl", REPORT_TEMPLATE);
    }

    // Adds the group F area, whose files come from F_UPLINK.
    void add_f_area()
    {
        add_node(F_UPLINK, "FPW", "F");
        add_area(F_AREA, {{"group", toml_str("F")}, {"connected", "[" + toml_str(F_UPLINK) + "]"}});
    }

    // Puts the file `name` with `content` and its TIC for `area` into the inbound.
    void put_announced(const std::string& name, const std::string& content,
                       const std::string& area = AREA)
    {
        TicText tic;
        tic.area = area;
        tic.file = name;
        tic.desc = "About " + name;
        tic.crc = crc_hex(content);
        if (area == F_AREA) {
            tic.from = F_UPLINK;
            tic.pw = "FPW";
        }
        put("inbound/" + name, content);
        put_tic(tic, name.substr(0, name.find('.')) + ".TIC");
    }

    RunResult toss_ok()
    {
        before_ = std::time(nullptr);
        RunResult run = toss();
        after_ = std::time(nullptr);
        EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
        return run;
    }

    // The serial of the message's MSGID line, which must name `orig`.
    unsigned long msgid_serial(const PackedMsg& msg, const std::string& orig) const
    {
        std::string kludge = "\x01MSGID: " + orig + " ";
        std::size_t at = msg.text.find(kludge);
        EXPECT_NE(at, std::string::npos) << msg.text;
        if (at == std::string::npos)
            return 0;
        return std::stoul(msg.text.substr(at + kludge.size()), nullptr, 16);
    }

    std::time_t before_ = 0;
    std::time_t after_ = 0;
};

std::string size_of(const char* content)
{
    return std::to_string(std::strlen(content));
}

}  // namespace

TEST_F(ReportRun, TossedFileBecomesOneMessageWithHeaderEntryTrailerAndKludges)
{
    add_report(report_def(*this));
    put_file_and_tic();
    toss_ok();

    std::vector<ReadPacket> packets = read_inbound_packets(*this);
    ASSERT_EQ(packets.size(), 1u);
    const ReadPacket& packet = packets[0];
    // Origin node, destination node, ..., type, origin net, destination net; zones and points.
    EXPECT_EQ(packet.header_words[0], 1);
    EXPECT_EQ(packet.header_words[1], 99);
    EXPECT_EQ(packet.header_words[9], 2);
    EXPECT_EQ(packet.header_words[10], 280);
    EXPECT_EQ(packet.header_words[11], 280);
    EXPECT_EQ(packet.header_words[17], 2);
    EXPECT_EQ(packet.header_words[18], 2);
    EXPECT_EQ(packet.header_words[22], 1);  // capability word: type 2+
    ASSERT_EQ(packet.messages.size(), 1u);

    const PackedMsg& msg = packet.messages[0];
    EXPECT_EQ(msg.to, "All");
    EXPECT_EQ(msg.from, "Fendo");
    EXPECT_EQ(msg.subject, "New files");
    EXPECT_EQ(msg.orig_node, 1);
    EXPECT_EQ(msg.dest_node, 99);
    EXPECT_EQ(msg.orig_net, 280);
    EXPECT_EQ(msg.dest_net, 280);
    EXPECT_EQ(msg.date.size(), 19u) << msg.date;

    unsigned long serial = msgid_serial(msg, "2:280/1@fidonet");
    EXPECT_GE(serial, static_cast<unsigned long>(before_));
    EXPECT_LE(serial, static_cast<unsigned long>(after_) + 1);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%lx", serial);
    std::string size = size_of(FILE_CONTENT);
    EXPECT_EQ(msg.text,
              std::string("AREA:FILEANN\r\x01MSGID: 2:280/1@fidonet ") + hex +
                  "\r\x01PID: Fendo 1.22\r"
                  "New files at our node\r"
                  "TEST.ZIP     " +
                  size +
                  " A test file (TESTFILE)\r"
                  "Total: " +
                  size +
                  " bytes\r"
                  "\r---\r * Origin: Our BBS (2:280/1)\rSEEN-BY: 280/1\r\x01PATH: 280/1\r");
    // No temporary packet is left beside it.
    EXPECT_EQ(names_in("inbound"), inbound_packets(*this));
}

// A point names itself in the header, MSGID and Origin line; SEEN-BY and PATH name its node.
TEST_F(ReportRun, ReportFromAPointHasItsNodeInSeenByAndPath)
{
    add_report(report_def(*this, {{"orig", toml_str("2:280/1.5")}}));
    put_file_and_tic();
    toss_ok();

    std::vector<ReadPacket> packets = read_inbound_packets(*this);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].header_words[25], 5);  // origin point
    EXPECT_EQ(packets[0].header_words[26], 0);  // destination point
    ASSERT_EQ(packets[0].messages.size(), 1u);
    const PackedMsg& msg = packets[0].messages[0];
    msgid_serial(msg, "2:280/1.5");  // fails the test unless the MSGID names the point
    EXPECT_TRUE(
        msg.text.ends_with("\r---\r * Origin: Our BBS (2:280/1.5)\rSEEN-BY: 280/1\r"
                           "\x01PATH: 280/1\r"))
        << msg.text;
}

TEST_F(ReportRun, DefinitionsTakeTheTossedFilesOfTheirGroupsWhenEnabled)
{
    add_f_area();
    struct Def {
        const char* tag;
        const char* groups;
        bool enabled;
        bool include_hatched;
        Names files;  // what its message lists; empty: no message
    };
    const Def defs[] = {
        {"ANN0", "A", true, false, {"A.ZIP"}},
        {"ANN1", "BF", true, false, {"F.ZIP"}},
        {"ANN2", "F", false, true, {}},
        {"ANN3", "F", true, true, {"F.ZIP"}},
        {"ANN4", "ABCDEF", true, false, {"A.ZIP", "F.ZIP"}},
        {"ANN5", "a", true, false, {}},  // group letters are compared in their case
    };
    for (const Def& d : defs)
        add_report(report_def(*this, {{"area_tag", toml_str(d.tag)},
                                      {"groups", toml_str(d.groups)},
                                      {"enabled", d.enabled ? "true" : "false"},
                                      {"include_hatched", d.include_hatched ? "true" : "false"}}));
    // A text that waits from a run before the definition was disabled is not sent either.
    const std::string waiting = "New files at our node\nOLD.ZIP      7 An old file (TESTFILE)\n";
    put(report_file_path(2), "ENTRY 1.a.1 7 " + std::to_string(waiting.size()) + "\n" + waiting);
    put_announced("A.ZIP", "file of area A");
    put_announced("F.ZIP", "file of area F", F_AREA);
    toss_ok();

    std::map<std::string, Names> listed;
    for (const PackedMsg& msg : inbound_messages(*this)) {
        std::string text = report_text(msg);
        Names& files = listed[area_line(msg)];
        for (const char* name : {"A.ZIP", "F.ZIP"})
            if (text.find("\n" + std::string(name) + " ") != std::string::npos)
                files.push_back(name);
    }
    for (const Def& d : defs) {
        auto found = listed.find(d.tag);
        if (d.files.empty())
            EXPECT_EQ(found, listed.end()) << d.tag;
        else if (found == listed.end())
            ADD_FAILURE() << d.tag << " wrote no message";
        else
            EXPECT_EQ(found->second, d.files) << d.tag;
    }
}

// The entries after the split go on in the continuation until it is full in its turn.
TEST_F(ReportRun, ReportIsSplitWhenThe104thHundredByteEntryArrivesAndGoesOnInOneMessage)
{
    // Every file entry is 99 characters and a line end: 100 bytes; the header is 40 bytes, so
    // that 102 entries make exactly REPORT_SPLIT_SIZE bytes, which is not yet too long.
    const std::string header = "Header line" + std::string(28, '.') + "\n";
    put("report.tpl", "\\HEADER\n" + header +
                          "\\File\n%99NAME%\n\\break\nTo be continued\n"
                          "\\continuation\nContinued\n\\trailer\nTotal %TOTAL_SIZE%\n");
    add_report(report_def(*this));
    std::string entries;
    long long total = 0;
    for (int i = 1; i <= 106; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.ZIP", i);
        std::string content = "content of " + std::string(name);
        put_announced(name, content);
        total += static_cast<long long>(content.size());
    }
    toss_ok();

    std::vector<ReadPacket> packets = read_inbound_packets(*this);
    ASSERT_EQ(packets.size(), 2u);  // the split-off message goes in a packet of its own
    ASSERT_EQ(packets[0].messages.size(), 1u);
    ASSERT_EQ(packets[1].messages.size(), 1u);
    auto entry = [](int i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.ZIP", i);
        return std::string(name) + std::string(99 - std::strlen(name), ' ') + "\n";
    };
    std::string first = header;
    for (int i = 1; i <= 103; ++i)
        first += entry(i);
    first += "To be continued\n";
    EXPECT_EQ(report_text(packets[0].messages[0]), first);
    EXPECT_EQ(report_text(packets[1].messages[0]), "Continued\n" + entry(104) + entry(105) +
                                                       entry(106) + "Total " +
                                                       std::to_string(total) + "\n");
    // Each part has an identity of its own.
    EXPECT_NE(msgid_serial(packets[0].messages[0], "2:280/1@fidonet"),
              msgid_serial(packets[1].messages[0], "2:280/1@fidonet"));
}

TEST_F(ReportRun, ReportsFromAndToTheSameAddressesShareOnePacketInDefinitionOrder)
{
    add_report(report_def(*this, {{"area_tag", toml_str("ANN0")}}));
    add_report(report_def(*this, {{"area_tag", toml_str("ANN1")}, {"dest", toml_str("2:280/98")}}));
    // An address without a domain is the same system as one with it.
    add_report(report_def(*this, {{"area_tag", toml_str("ANN2")}, {"orig", toml_str("2:280/1")}}));
    // To the same system from another address of ours: a packet of its own.
    add_report(report_def(*this, {{"area_tag", toml_str("ANN3")}, {"orig", toml_str("2:280/9")}}));
    // Definitions that take no file are left out; the last of the ten joins the first.
    for (int i = 4; i < 9; ++i)
        add_report(report_def(*this, {{"area_tag", toml_str("NONE")}, {"groups", toml_str("Z")}}));
    add_report(report_def(*this, {{"area_tag", toml_str("ANN9")}}));
    put_file_and_tic();
    toss_ok();

    // The messages of each packet by the packet's origin and destination node.
    std::map<std::pair<int, int>, Names> by_nodes;
    std::set<unsigned long> serials;
    for (const ReadPacket& packet : read_inbound_packets(*this))
        for (const PackedMsg& msg : packet.messages) {
            std::string tag = area_line(msg);
            by_nodes[{packet.header_words[0], packet.header_words[1]}].push_back(tag);
            serials.insert(msgid_serial(msg, tag == "ANN2"   ? "2:280/1"
                                             : tag == "ANN3" ? "2:280/9"
                                                             : "2:280/1@fidonet"));
        }
    EXPECT_EQ(by_nodes, (std::map<std::pair<int, int>, Names>{
                            {{1, 98}, {"ANN1"}},
                            {{1, 99}, {"ANN0", "ANN2", "ANN9"}},
                            {{9, 99}, {"ANN3"}},
                        }));
    EXPECT_EQ(inbound_packets(*this).size(), 3u);
    // Five messages closed in the same second, five identities.
    EXPECT_EQ(serials.size(), 5u);
}

TEST_F(ReportRun, ReportWithoutAreaTagIsANetmailMessage)
{
    add_report(report_def(*this, {{"area_tag", toml_str("")}, {"to_name", toml_str("Sysop")}}));
    put_file_and_tic();
    toss_ok();

    std::vector<PackedMsg> messages = inbound_messages(*this);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].to, "Sysop");
    EXPECT_TRUE(messages[0].text.starts_with("\x01MSGID: 2:280/1@fidonet ")) << messages[0].text;
    EXPECT_EQ(area_line(messages[0]), "");
}

TEST_F(ReportRun, MissingTemplateDropsOnlyThatReport)
{
    add_report(report_def(
        *this, {{"area_tag", toml_str("LOST")}, {"template", toml_str(path("missing.tpl"))}}));
    add_report(report_def(*this, {{"area_tag", toml_str("KEPT")}}));
    put_file_and_tic();
    RunResult run = toss_ok();

    std::vector<PackedMsg> messages = inbound_messages(*this);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(area_line(messages[0]), "KEPT");
    std::string said =
        "Report template " + path("missing.tpl") + " not found, report 0 is not written";
    EXPECT_NE(run.out.find(" Error : " + said + "\n"), std::string::npos) << run.out;
    EXPECT_TRUE(logged('*', "ERROR : " + said));

    // Its files are not announced later either, once the template is back.
    put("missing.tpl", REPORT_TEMPLATE);
    toss_ok();
    EXPECT_EQ(inbound_messages(*this).size(), 1u);
}

TEST_F(ReportRun, UnreadableTextDropsOnlyThatReportForTheRun)
{
    add_report(report_def(*this, {{"area_tag", toml_str("LOST")}}));
    add_report(report_def(*this, {{"area_tag", toml_str("KEPT")}}));
    std::filesystem::create_directory(path(report_file_path(0)));
    put_announced("A.ZIP", "first file");
    put_announced("B.ZIP", "second file");
    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 7) << run.out;
    std::vector<PackedMsg> messages = inbound_messages(*this);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(area_line(messages[0]), "KEPT");
    // One error for the run: the report takes none of the files, so none of them fails again.
    std::size_t first = run.out.find(" Error : ");
    ASSERT_NE(first, std::string::npos) << run.out;
    const std::string said = " Error : Unable to read fendo.rp0, the text of report 0 (";
    EXPECT_EQ(run.out.substr(first, said.size()), said) << run.out;
    EXPECT_NE(run.out.find("\n The files of that report are not announced\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find(" Error : ", first + 1), std::string::npos) << run.out;
}

TEST_F(ReportRun, NoPacketWithoutAReportedFile)
{
    // A temporary packet of a killed run is cleared away.
    put("inbound/fendo-packet.~Ab12Cd", "half a packet");
    add_report(report_def(*this, {{"groups", toml_str("Z")}}));
    put_file_and_tic();
    toss_ok();
    EXPECT_EQ(names_in("inbound"), Names{});

    // A run that tosses nothing writes nothing either.
    add_report(report_def(*this));
    toss_ok();
    EXPECT_EQ(names_in("inbound"), Names{});
}

TEST_F(ReportRun, PacketCutShortByAFullDiskIsRemovedAndTheRunFails)
{
    // A report of about 2000 characters; files cannot grow beyond 2 KiB, so its packet cannot
    // be written, while the log and the file list of the run stay below the limit.
    std::string tpl = "\\header\n";
    for (int i = 0; i < 8; ++i)
        tpl += std::string(240, 'h') + "\n";
    put("report.tpl", tpl + "\\file\n%NAME%\n\\trailer\nEnd\n");
    add_report(report_def(*this));
    put_file_and_tic();
    build_databases();

    RunResult run;
    {
        FileSizeLimit full_disk(2048);
        run = run_fendo({}, dir.path());
    }

    EXPECT_EQ(run.exit_code, 7) << run.out;
    EXPECT_NE(run.out.find(" Error : Unable to write a report packet in " + path("inbound") + " ("),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n The report is kept for the next run\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(names_in("inbound"), Names{});
    // The file itself was tossed.
    EXPECT_EQ(names_in("areas/TESTFILE"), (Names{"FILES.BBS", "TEST.ZIP"}));

    // With room on the disk again, the next run sends the report.
    RunResult next = run_fendo({}, dir.path());
    EXPECT_EQ(next.exit_code, 0) << next.out;
    std::vector<PackedMsg> messages = inbound_messages(*this);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(report_text(messages[0]).find("\nTEST.ZIP\n"), std::string::npos)
        << report_text(messages[0]);
}

namespace {

// A template that is no regular file: what to put in its place.
struct OddTemplate {
    const char* name;
    void (*make)(const std::string& path);
};

void PrintTo(const OddTemplate& c, std::ostream* os)
{
    *os << c.name;
}

class OddTemplateRun : public ReportRun, public testing::WithParamInterface<OddTemplate> {};

}  // namespace

// A FIFO or a link to a device is never read (it would never end, or block the run): the
// report is dropped as for a missing template, within seconds.
TEST_P(OddTemplateRun, IsReportedLikeAMissingOne)
{
    GetParam().make(path("odd.tpl"));
    add_report(report_def(
        *this, {{"area_tag", toml_str("ODD")}, {"template", toml_str(path("odd.tpl"))}}));
    add_report(report_def(*this, {{"area_tag", toml_str("KEPT")}}));
    put_file_and_tic();
    build_databases();

    RunResult run = run_program(FENDO_BINARY, {}, dir.path(), "", 10);

    EXPECT_EQ(run.exit_code, 0) << run.out;
    std::vector<PackedMsg> messages = inbound_messages(*this);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(area_line(messages[0]), "KEPT");
    std::string said = "Report template " + path("odd.tpl") + " not found, report 0 is not written";
    EXPECT_NE(run.out.find(" Error : " + said + "\n"), std::string::npos) << run.out;
    EXPECT_TRUE(logged('*', "ERROR : " + said));
}

INSTANTIATE_TEST_SUITE_P(
    Template, OddTemplateRun,
    testing::Values(
        OddTemplate{"Fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        OddTemplate{"LinkToDevZero",
                    [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        OddTemplate{"Directory",
                    [](const std::string& p) { std::filesystem::create_directory(p); }}),
    [](const auto& info) { return std::string(info.param.name); });
