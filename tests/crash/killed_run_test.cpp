// Runs killed while they wait for a busy flag in the middle of a forward, then run again to the
// end: every system of the area is served once, and every tossed file is announced once.
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/forward_node.h"
#include "support/report_packets.h"
#include "tic/toss_progress.h"

namespace {

// How long a killed run may take to reach the moment of its kill.
constexpr auto REACH_LIMIT = std::chrono::seconds(20);

class KilledRun : public ForwardNode {
protected:
    // Starts fendo, waits until its progress record names `address` (the system it then waits
    // for: its busy flag is up) and a little longer, and kills it. False when it never got there.
    bool run_killed_at(const std::string& address)
    {
        StartedProgram run(FENDO_BINARY, {}, dir.path());
        auto limit = std::chrono::steady_clock::now() + REACH_LIMIT;
        while (read_file(path(PROGRESS_FILE)).find(address) == std::string::npos) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // It writes that system's TIC and takes the flag; the kill finds it waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return true;  // the end of `run` kills it
    }

    // The file entries of every report message in the inbound, counted by file name.
    std::map<std::string, int> announced() const
    {
        std::map<std::string, int> count;
        for (const PackedMsg& msg : inbound_messages(*this))
            for (const std::string& line : split_lines(report_text(msg), "\n"))
                if (line.starts_with("FILE "))
                    ++count[line.substr(5, line.find(' ', 5) - 5)];
        return count;
    }
};

TEST_F(KilledRun, ForwardOfAnAreaWhoseTagHoldsABlankServesEverySystemOnce)
{
    const std::string tag = "MY FILES";
    const Lines downlinks = {"2:280/3", "2:280/4", "2:280/5"};
    config("wait_busy", "true");
    add_forward_area(tag, {UPLINK, downlinks[0], downlinks[1], downlinks[2]});
    for (const std::string& d : downlinks)
        add_downlink(d);
    build_databases();
    TicText tic;
    tic.area = tag;
    put_file_and_tic(tic);
    // The mailer holds the last system: the run waits there, after serving the other two.
    put("outbound/01180005.bsy", "4242\n");

    ASSERT_TRUE(run_killed_at("2:280/5")) << read_file(path(PROGRESS_FILE));
    std::filesystem::remove(path("outbound/01180005.bsy"));
    RunResult rerun = run_fendo({}, dir.path());

    EXPECT_EQ(rerun.exit_code, 0) << rerun.out;
    EXPECT_EQ(names_in("inbound"), Lines{});
    for (const char* flow : {"01180003.clo", "01180004.clo", "01180005.clo"}) {
        Lines lines = flow_lines(std::string("outbound/") + flow);
        ASSERT_EQ(lines.size(), 2u) << flow << ":\n" << read_file(path("outbound/") + flow);
        EXPECT_EQ(lines[0], path("areas/" + tag + "/TEST.ZIP")) << flow;
        EXPECT_TRUE(lines[1].starts_with("^" + path("ticout/"))) << flow;
    }
    EXPECT_EQ(tic_out_names().size(), 3u);
    EXPECT_EQ(read_file(path(PROGRESS_FILE)), "");
}

TEST_F(KilledRun, FilesTossedBeforeAKillAreAnnouncedOnceByTheNextRun)
{
    config("wait_busy", "true");
    // The first two files go to areas without downlinks; the third is forwarded to a system
    // the mailer holds, so the run waits after it has placed and announced that file.
    add_forward_area("FIRST", {UPLINK});
    add_forward_area("LAST", {UPLINK, "2:280/3"});
    add_downlink("2:280/3");
    put("report.tpl",
        "\\header\nNew files\n\\file\nFILE %NAME% %AREA%\n\\trailer\nTotal %TOTAL_SIZE%\n");
    add_report(report_def(*this));
    build_databases();
    const std::vector<std::pair<std::string, std::string>> files = {
        {"A.ZIP", "FIRST"}, {"B.ZIP", "FIRST"}, {"C.ZIP", "LAST"}};
    for (const auto& [name, area] : files) {
        TicText tic;
        tic.area = area;
        tic.file = name;
        tic.crc = crc_hex(FILE_CONTENT);
        put("inbound/" + name, FILE_CONTENT);
        put_tic(tic, name.substr(0, 1) + ".TIC");
    }
    put("outbound/01180003.bsy", "4242\n");

    ASSERT_TRUE(run_killed_at("2:280/3")) << read_file(path(PROGRESS_FILE));
    EXPECT_EQ(inbound_packets(*this), Lines{}) << "the killed run sent its report";
    std::filesystem::remove(path("outbound/01180003.bsy"));
    RunResult rerun = run_fendo({}, dir.path());

    EXPECT_EQ(rerun.exit_code, 0) << rerun.out;
    EXPECT_EQ(announced(), (std::map<std::string, int>{{"A.ZIP", 1}, {"B.ZIP", 1}, {"C.ZIP", 1}}));
    // Nothing is left to announce: a third run sends nothing.
    Lines packets = inbound_packets(*this);
    RunResult third = run_fendo({}, dir.path());
    EXPECT_EQ(third.exit_code, 0) << third.out;
    EXPECT_EQ(inbound_packets(*this), packets);
}

}  // namespace
