// Announcement reports tossed by the real crashmail: a normal run of fendo writes its report
// packet into the inbound, crashmail (the node's echomail tosser, same address) tosses that
// inbound, and the messages it stores in its *.msg areas are read back.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "support/crashmail_peer.h"
#include "support/report_packets.h"
#include "support/stored_msg.h"
#include "support/toss_node.h"
#include "version.h"

namespace {

constexpr const char* ECHO_TAG = "FILES.NEW";
// A second address of ours, which crashmail does not have.
constexpr const char* OTHER_AKA = "2:280/9";

constexpr const char* TEMPLATE =
    "\\header\n"
    "New files in %AREA%\n"
    "\\file\n"
    "%NAME%, %FILE_SIZE% bytes: %DESC%\n"
    "\\trailer\n"
    "Total: %TOTAL_SIZE% bytes\n";

// The lines of the announcement of the standard file in TESTFILE, as the template gives them.
const std::vector<std::string> ANNOUNCEMENT = {
    "New files in TESTFILE",
    "TEST.ZIP, 24 bytes: A test file",
    "Total: 24 bytes",
};

class ReportCrashmail : public TossNode {
protected:
    void SetUp() override
    {
        crashmail = std::make_unique<CrashmailPeer>(path("crashmail"), OUR_AKA, UPLINK,
                                                    path("crashmail/netmail"));
        if (!crashmail->installed())
            GTEST_SKIP() << "crashmail is not installed";
        crashmail->toss_from(path("inbound"));
        crashmail->add_echo_area(ECHO_TAG, path("crashmail/files"), {OUR_AKA, OTHER_AKA});
        crashmail->add_echo_area("FILES.ALL", path("crashmail/all"), {OUR_AKA});
        config("akas", "[" + toml_str(OUR_AKA) + ", " + toml_str(OTHER_AKA) + "]");
        add_area(AREA);
        put("report.tpl", TEMPLATE);
    }

    // A report definition taking every file of group A, from `orig` to our node.
    TomlTable report_def(const std::string& area_tag, const std::string& subject,
                         const std::string& orig = OUR_AKA) const
    {
        return ::report_def(*this, {{"dest", toml_str(OUR_AKA)},
                                    {"orig", toml_str(orig)},
                                    {"origin_text", toml_str("Fendo test node")},
                                    {"area_tag", toml_str(area_tag)},
                                    {"subject", toml_str(subject)}});
    }

    // Tosses the standard file with fendo, then the inbound with crashmail; returns the names
    // of the packets fendo left there. Fails the test when crashmail does not report each of
    // them tossed, leaves one, or takes a message as bad or as a dupe.
    std::vector<std::string> toss_both()
    {
        put_file_and_tic();
        RunResult run = toss();
        EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
        std::vector<std::string> packets = names_in("inbound");
        std::string out = crashmail->run("TOSS");
        for (const std::string& name : packets)
            EXPECT_NE(out.find("Tossing " + name + " "), std::string::npos) << out;
        EXPECT_TRUE(names_in("inbound").empty()) << "crashmail left a packet\n" << out;
        EXPECT_TRUE(read_stored_msgs(crashmail->path("bad")).empty()) << out;
        EXPECT_NE(out.find("Duplicate messages:      0"), std::string::npos) << out;
        return packets;
    }

    std::unique_ptr<CrashmailPeer> crashmail;
};

// One report of the run, and how crashmail stores it.
struct StoredCase {
    const char* name;
    const char* area_tag;   // "" = netmail
    const char* orig;       // the report's orig
    const char* stored_in;  // crashmail's directory of the area it lands in
    bool addressed;         // the stored header holds the message's nets and nodes
    const char* seen_by;    // the SEEN-BY and PATH lines crashmail stores
    const char* path_line;
};

const StoredCase STORED_CASES[] = {
    // crashmail forwards the echomail to 2:280/9, the area's other link, and adds that to
    // SEEN-BY; PATH ends with its own address already.
    {"EchomailFromOurAddress", ECHO_TAG, OUR_AKA, "crashmail/files", false, "SEEN-BY: 280/1 9",
     "\x01PATH: 280/1"},
    // From 2:280/9: crashmail adds its own address to both lines.
    {"EchomailFromAnotherAddress", ECHO_TAG, OTHER_AKA, "crashmail/files", false,
     "SEEN-BY: 280/1 9", "\x01PATH: 280/9 1"},
    {"NetmailWithoutAreaTag", "", OUR_AKA, "crashmail/netmail", true, "SEEN-BY: 280/1",
     "\x01PATH: 280/1"},
};

void PrintTo(const StoredCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReportStored : public ReportCrashmail, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(ReportStored, CrashmailStoresTheAnnouncementWithItsKludges)
{
    const StoredCase& c = GetParam();
    add_report(report_def(c.area_tag, "New files", c.orig));
    std::vector<std::string> packets = toss_both();
    ASSERT_EQ(packets.size(), 1u) << "fendo wrote no report packet, or more than one";
    EXPECT_TRUE(packets[0].ends_with(".PKT")) << packets[0];

    std::vector<StoredMsg> msgs = read_stored_msgs(path(c.stored_in));
    ASSERT_EQ(msgs.size(), 1u) << "crashmail did not store the report in " << c.stored_in;
    for (const char* other : {"crashmail/files", "crashmail/all", "crashmail/netmail"}) {
        if (std::string(other) != c.stored_in) {
            EXPECT_TRUE(read_stored_msgs(path(other)).empty()) << other;
        }
    }

    const StoredMsg& msg = msgs[0];
    EXPECT_EQ(msg.from_name, "Fendo");
    EXPECT_EQ(msg.to_name, "All");
    EXPECT_EQ(msg.subject, "New files");
    EXPECT_TRUE(std::regex_match(
        msg.date_time,
        std::regex("[0-3][0-9] [A-Z][a-z][a-z] [0-9][0-9]  [0-2][0-9]:[0-5][0-9]:[0-5][0-9]")))
        << msg.date_time;
    // Stored echomail carries no addresses in its header.
    EXPECT_EQ(msg.orig_net, c.addressed ? 280 : 0);
    EXPECT_EQ(msg.orig_node, c.addressed ? 1 : 0);
    EXPECT_EQ(msg.dest_net, c.addressed ? 280 : 0);
    EXPECT_EQ(msg.dest_node, c.addressed ? 1 : 0);
    // crashmail takes the AREA line off and keeps every other line as it was sent.
    ASSERT_FALSE(msg.lines.empty());
    EXPECT_TRUE(std::regex_match(msg.lines[0],
                                 std::regex("\x01MSGID: " + std::string(c.orig) + " [0-9a-f]+")))
        << msg.lines[0];
    std::vector<std::string> want = {"\x01PID: Fendo " FENDO_VERSION};
    want.insert(want.end(), ANNOUNCEMENT.begin(), ANNOUNCEMENT.end());
    want.insert(want.end(), {"", "---", " * Origin: Fendo test node (" + std::string(c.orig) + ")",
                             c.seen_by, c.path_line});
    EXPECT_EQ(std::vector<std::string>(msg.lines.begin() + 1, msg.lines.end()), want);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportStored, ::testing::ValuesIn(STORED_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Two reports of one run, from and to the same addresses, the second in `second_tag`.
struct TwoReportsCase {
    const char* name;
    const char* second_tag;
    std::size_t in_files, in_all;  // messages crashmail stores in each area
};

const TwoReportsCase TWO_REPORTS_CASES[] = {
    // One area: crashmail checks dupes by area and MSGID, so each report needs its own MSGID.
    {"SameAreaTag", ECHO_TAG, 2, 0},
    {"OtherAreaTag", "FILES.ALL", 1, 1},
};

void PrintTo(const TwoReportsCase& c, std::ostream* out)
{
    *out << c.name;
}

class TwoReports : public ReportCrashmail, public ::testing::WithParamInterface<TwoReportsCase> {};

TEST_P(TwoReports, BothAreImportedAndNoneIsADupe)
{
    const TwoReportsCase& c = GetParam();
    add_report(report_def(ECHO_TAG, "First report"));
    add_report(report_def(c.second_tag, "Second report"));
    ASSERT_EQ(toss_both().size(), 1u) << "the two reports do not share one packet";

    std::vector<StoredMsg> files = read_stored_msgs(path("crashmail/files"));
    std::vector<StoredMsg> all = read_stored_msgs(path("crashmail/all"));
    ASSERT_EQ(files.size(), c.in_files);
    ASSERT_EQ(all.size(), c.in_all);
    files.insert(files.end(), all.begin(), all.end());
    EXPECT_EQ(files[0].subject, "First report");
    EXPECT_EQ(files[1].subject, "Second report");
    EXPECT_NE(files[0].msgid(), files[1].msgid());
    for (const StoredMsg& msg : files) {
        ASSERT_GT(msg.lines.size(), 2 + ANNOUNCEMENT.size());
        EXPECT_EQ(std::vector<std::string>(msg.lines.begin() + 2,
                                           msg.lines.begin() + 2 + ANNOUNCEMENT.size()),
                  ANNOUNCEMENT)
            << msg.subject;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoReports, ::testing::ValuesIn(TWO_REPORTS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
