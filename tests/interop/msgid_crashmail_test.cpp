// MSGIDs across runs, judged by the real crashmail with dupe checking on: the announcements of
// two runs started in the same second are both imported, none taken for a dupe.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/crashmail_peer.h"
#include "support/report_packets.h"
#include "support/stored_msg.h"
#include "support/toss_node.h"

namespace {

constexpr const char* ECHO_TAG = "FILES.NEW";

constexpr const char* TEMPLATE =
    "\\header\n"
    "New files in %AREA%\n"
    "\\file\n"
    "%NAME%, %FILE_SIZE% bytes: %DESC%\n";

class MsgidCrashmail : public TossNode {
protected:
    void SetUp() override
    {
        crashmail = std::make_unique<CrashmailPeer>(path("crashmail"), OUR_AKA, UPLINK,
                                                    path("crashmail/netmail"));
        if (!crashmail->installed())
            GTEST_SKIP() << "crashmail is not installed";
        crashmail->toss_from(path("inbound"));
        crashmail->add_echo_area(ECHO_TAG, path("crashmail/files"), {OUR_AKA});
        add_area(AREA);
        put("report.tpl", TEMPLATE);
        add_report(report_def(*this, {{"dest", toml_str(OUR_AKA)},
                                      {"orig", toml_str(OUR_AKA)},
                                      {"origin_text", toml_str("Fendo test node")},
                                      {"area_tag", toml_str(ECHO_TAG)}}));
        build_databases();
    }

    // Puts the file `name` (its own content) and its TIC into the inbound.
    void put_file(const std::string& name)
    {
        std::string content = "PK\x03\x04 the bytes of " + name;
        put("inbound/" + name, content);
        TicText tic;
        tic.file = name;
        tic.crc = crc_hex(content);
        put_tic(tic, name.substr(0, name.find('.')) + ".TIC");
    }

    // One toss run of fendo on what the inbound holds.
    void run_toss()
    {
        RunResult run = run_fendo({}, dir.path());
        EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    }

    std::unique_ptr<CrashmailPeer> crashmail;
};

// Waits for the start of the next second of the clock, so that what follows has most of a
// second to run in.
std::time_t next_second()
{
    std::time_t now = std::time(nullptr);
    while (std::time(nullptr) == now)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return std::time(nullptr);
}

TEST_F(MsgidCrashmail, AnnouncementsOfTwoRunsInTheSameSecondAreBothImported)
{
    put_file("FIRST.ZIP");
    put_file("SECOND.ZIP");
    // The second TIC waits in a directory of its own until the first run is over.
    std::filesystem::create_directory(path("later"));
    std::filesystem::rename(path("inbound/SECOND.ZIP"), path("later/SECOND.ZIP"));
    std::filesystem::rename(path("inbound/SECOND.TIC"), path("later/SECOND.TIC"));

    std::time_t start = next_second();
    run_toss();
    std::filesystem::rename(path("later/SECOND.ZIP"), path("inbound/SECOND.ZIP"));
    std::filesystem::rename(path("later/SECOND.TIC"), path("inbound/SECOND.TIC"));
    run_toss();
    bool same_second = std::time(nullptr) == start;

    std::vector<PackedMsg> sent = inbound_messages(*this);
    ASSERT_EQ(sent.size(), 2u) << "each run should have written one announcement";
    std::string out = crashmail->run("TOSS");
    EXPECT_NE(out.find("Duplicate messages:      0"), std::string::npos)
        << out << (same_second ? "" : "(the runs did not share one second)");
    EXPECT_TRUE(read_stored_msgs(crashmail->path("bad")).empty()) << out;
    std::vector<StoredMsg> stored = read_stored_msgs(path("crashmail/files"));
    ASSERT_EQ(stored.size(), 2u) << out;
    EXPECT_NE(stored[0].msgid(), stored[1].msgid());
    EXPECT_NE(report_text(sent[0]).find("FIRST.ZIP"), std::string::npos) << report_text(sent[0]);
    EXPECT_NE(report_text(sent[1]).find("SECOND.ZIP"), std::string::npos) << report_text(sent[1]);
}

TEST_F(MsgidCrashmail, ManyRunsInARowNeverRepeatASerial)
{
    std::set<std::string> msgids;
    next_second();
    for (int run = 0; run < 4; ++run) {
        put_file("FILE" + std::to_string(run) + ".ZIP");
        run_toss();
    }
    std::string out = crashmail->run("TOSS");
    EXPECT_NE(out.find("Duplicate messages:      0"), std::string::npos) << out;
    for (const StoredMsg& msg : read_stored_msgs(path("crashmail/files")))
        msgids.insert(msg.msgid());
    EXPECT_EQ(msgids.size(), 4u) << out;
}

}  // namespace
