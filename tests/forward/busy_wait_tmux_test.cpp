// A whole run on a real terminal that has to wait for a downlink's busy flag: the busy-wait
// pop-up shows its text while the flag is held, and the run ends once it is gone.
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/forward_node.h"
#include "support/tmux.h"

namespace {

constexpr const char* DOWNLINK = "2:250/2@fidonet";
constexpr const char* WAITING = " Waiting for 2:250/2@fidonet...";

class BusyWaitOnTerminal : public ForwardNode {};

TEST_F(BusyWaitOnTerminal, PopUpShowsItsTextWhileTheFlagIsHeld)
{
    const std::string tmux = find_tmux();
    if (tmux.empty())
        GTEST_SKIP() << "tmux is not installed";
    config("wait_busy", "true");
    add_forward_area(AREA, {UPLINK, DOWNLINK});
    add_downlink(DOWNLINK);
    build_databases();
    put("inbound/TEST.ZIP", FILE_CONTENT);
    put("inbound/TEST.TIC", tic_text(incoming_tic({})));
    const std::string flag = path("outbound/00fa0002.bsy");
    put("outbound/00fa0002.bsy", "4242\n");  // held by the mailer

    TmuxServer server(tmux, dir.path());
    const std::string command =
        std::string("TERM=screen '") + FENDO_BINARY + "'; echo $? > exit_code; exec sleep 60";
    RunResult started = server.start(command, 80, 25);
    ASSERT_EQ(started.exit_code, 0) << started.err;

    // The pop-up's interior row is row 11 of the screen, inside its frame from column 10.
    std::vector<std::string> rows;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        rows = server.rows(25);
    } while (rows[11].find(WAITING) == std::string::npos &&
             std::chrono::steady_clock::now() < deadline);
    EXPECT_NE(rows[11].find(WAITING), std::string::npos) << rows[10] << "\n"
                                                         << rows[11] << "\n"
                                                         << rows[12];
    EXPECT_FALSE(file_exists(path("exit_code"))) << "the run did not wait for the flag";
    EXPECT_EQ(read_file(flag), "4242\n");

    ASSERT_EQ(unlink(flag.c_str()), 0);
    ASSERT_TRUE(wait_for_file(path("exit_code"), 10)) << "the run did not end after the flag";
    EXPECT_EQ(read_file(path("exit_code")), "0\n");
    Lines flow = flow_lines("outbound/00fa0002.clo");
    ASSERT_EQ(flow.size(), 2u);
    EXPECT_EQ(flow[0], path("areas/TESTFILE/TEST.ZIP"));
    EXPECT_FALSE(file_exists(flag)) << "our own flag was left behind";
}

}  // namespace
