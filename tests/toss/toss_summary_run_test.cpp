// The line at the end of a toss that says what it did, on the screen and in the log.
#include <string>

#include "support/forward_node.h"

namespace {

using TossSummaryRun = ForwardNode;

// A TIC of `area` for the file `name` holding `content`, put into the inbound with it.
void put_tossed(TossNodeDir* node, const std::string& tic_name, const std::string& area,
                const std::string& name, const std::string& content)
{
    TicText tic;
    tic.area = area;
    tic.file = name;
    tic.crc = crc_hex(content);
    node->put("inbound/" + name, content);
    node->put_tic(tic, tic_name);
}

// Two files tossed into two areas whose downlinks overlap, one TIC that fails, one that waits.
TEST_F(TossSummaryRun, CountsTossedBadAndWaitingTicsAndTheSystemsSentTo)
{
    add_downlink("2:280/3");
    add_downlink("2:280/4");
    add_forward_area("ONE", {UPLINK, "2:280/3", "2:280/4"});
    add_forward_area("TWO", {UPLINK, "2:280/3"});
    put_tossed(this, "A.TIC", "ONE", "A.ZIP", "aaaa");
    put_tossed(this, "B.TIC", "TWO", "B.ZIP", std::string(2000, 'b'));
    TicText bad;
    bad.area = "ONE";
    bad.pw = "WRONG";
    put_file_and_tic(bad, "C.TIC");
    TicText waiting;
    waiting.area = "ONE";
    waiting.file = "LATER.ZIP";
    put_tic(waiting, "D.TIC");

    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    const std::string line =
        "Tossed 2 files (2.0 KB) in 2 areas, sent to 2 systems; 1 bad, 1 waiting; T s";
    std::string shown;
    for (const std::string& each : split_lines(run.out, "\n"))
        if (each.starts_with("Tossed "))
            shown = run_time_masked(each);
    EXPECT_EQ(shown, line) << run.out;
    EXPECT_LT(run.out.find("\nTossed 2 files"), run.out.find("\nTic processing done.\n"));
    int logged_lines = 0;
    for (const std::string& each : log_lines())
        logged_lines += each.starts_with("+ ") && run_time_masked(each).ends_with(" FENDO " + line);
    EXPECT_EQ(logged_lines, 1) << read_file(path("fendo.log"));
}

// A run with no TIC says so and gives no summary.
TEST_F(TossSummaryRun, NoLineWithoutTics)
{
    add_forward_area("ONE", {UPLINK});
    RunResult run = toss();
    EXPECT_NE(run.out.find("No TIC files to process"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Tossed "), std::string::npos) << run.out;
}

}  // namespace
