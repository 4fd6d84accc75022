// A whole toss with a FIFO named like a TIC in the inbound: it is never opened (an open would
// wait for a writer, and its reads come short), the TIC beside it is tossed, and the run ends.
#include <gtest/gtest.h>

#include <string>

#include "support/odd_file.h"
#include "support/run.h"
#include "support/toss_node.h"

namespace {

class FifoTic : public TossNode {};

TEST_F(FifoTic, IsLeftAloneAndTheRunEnds)
{
    add_area(AREA);
    put_file_and_tic({}, "A.TIC");
    build_databases();
    make_fifo(path("inbound/B.TIC"));

    RunResult run = run_program(FENDO_BINARY, {}, dir.path(), "", ODD_FILE_RUN_LIMIT_SECONDS);
    ASSERT_NE(run.exit_code, -1) << "the run did not end by itself\n" << run.out;
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_TRUE(file_exists(path("areas/TESTFILE/TEST.ZIP"))) << run.out;
    EXPECT_FALSE(file_exists(path("inbound/A.TIC")));
    EXPECT_TRUE(is_odd_file(path("inbound/B.TIC"))) << "the FIFO was replaced";
}

}  // namespace
