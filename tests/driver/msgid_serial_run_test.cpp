// Whole runs and the serial file: a run that cannot record its MSGID serials sends nothing
// with a serial that could repeat.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/report_packets.h"
#include "support/toss_node.h"

namespace {

namespace fs = std::filesystem;

// Sets up a node with one area, a report and one file to toss, then does whole runs to see how the
// outgoing report depends on fendo.mid. One test reads the serial file after a normal run; the
// other makes it unusable first and expects the run to fail without a packet.
class SerialRun : public TossNode {
protected:
    void SetUp() override
    {
        add_area(AREA);
        put("report.tpl", REPORT_TEMPLATE);
        add_report(report_def(*this));
        put_file_and_tic();
    }
};

TEST_F(SerialRun, TheSerialFileHoldsWhatTheRunReserved)
{
    RunResult run = toss();
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    ASSERT_EQ(inbound_messages(*this).size(), 1u);
    std::string text = read_file(path("fendo.mid"));
    // Eight characters and the newline checked below.
    EXPECT_EQ(text.size(), 9u) << text;
    EXPECT_EQ(text.back(), '\n');
}

TEST_F(SerialRun, ASerialFileThatCannotBeUsedStopsTheRunBeforeTheReportGoesOut)
{
    // A directory under the serial file's name cannot be opened for writing, even by root, so the
    // failure does not depend on who runs the test.
    fs::create_directory(path("fendo.mid"));
    RunResult run = toss();
    EXPECT_EQ(run.exit_code, 9) << run.out << run.err;
    const std::string reason =
        "fendo.mid is not a regular file; no message goes out without a serial of its own";
    EXPECT_NE(run.out.find("Error : " + reason), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("fendo: " + reason), std::string::npos) << run.err;
    EXPECT_TRUE(inbound_packets(*this).empty()) << "a report went out";
}

}  // namespace
