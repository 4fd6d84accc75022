// Whole tosses whose dupe file is no regular file: a FIFO, a link to /dev/zero or a directory
// is never read (a read would wait or go on for ever while the run holds the lock); the toss
// reports it as a dupe file it cannot use and keeps the TIC.
#include <gtest/gtest.h>

#include <string>

#include "support/odd_file.h"
#include "support/run.h"
#include "support/toss_node.h"

namespace {

class DupeFileType : public TossNode, public ::testing::WithParamInterface<OddFile> {};

TEST_P(DupeFileType, IsReportedAndNeverRead)
{
    add_area(AREA);
    put_file_and_tic();
    build_databases();
    const std::string dupe_file = path("dupes/TESTFILE.DUP");
    GetParam().make(dupe_file);

    RunResult run = run_program(FENDO_BINARY, {}, dir.path(), "", ODD_FILE_RUN_LIMIT_SECONDS);
    ASSERT_NE(run.exit_code, -1) << "the run did not end by itself\n" << run.out;
    EXPECT_EQ(run.exit_code, 4) << run.out;
    EXPECT_TRUE(logged('*', std::string("ERROR : Unable to write the dupe file of TESTFILE (") +
                                GetParam().reason + "); TIC kept"))
        << read_file(path("fendo.log"));
    EXPECT_TRUE(file_exists(path("inbound/TEST.TIC"))) << "the TIC was not kept";
    EXPECT_TRUE(is_odd_file(dupe_file)) << "the dupe file was replaced";
}

INSTANTIATE_TEST_SUITE_P(Cases, DupeFileType, ::testing::ValuesIn(ODD_FILES), odd_file_name);

}  // namespace
