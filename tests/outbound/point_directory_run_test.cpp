// A toss to a point whose directory the outbound does not hold yet: the directory is made with
// the first file, as binkd makes it, and fendocfg check names it until then.
#include <string>

#include "support/forward_node.h"

namespace {

TEST_F(ForwardNode, TossToAPointWithoutItsDirectoryMakesTheDirectory)
{
    add_forward_area(AREA, {UPLINK, "2:280/3.7", "2:280/4"});
    add_downlink("2:280/3.7");
    add_downlink("2:280/4");
    build_databases();

    RunResult check = run_fendocfg({"check"}, dir.path());
    EXPECT_EQ(check.exit_code, 1) << check.out << check.err;
    EXPECT_NE(check.out.find("warning: point 2:280/3.7 (connected to area TESTFILE) has "
                             "no directory \"" +
                             path("outbound/01180003.pnt") + "\": create it"),
              std::string::npos)
        << check.out;

    RunResult run = toss_tic(incoming_tic({}));

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(names_in("inbound"), Lines{});
    EXPECT_EQ(names_in("outbound"), (Lines{"01180003.pnt", "01180004.clo"}));
    EXPECT_EQ(names_in("outbound/01180003.pnt"), Lines{"00000007.clo"});
    Lines flow = flow_lines("outbound/01180003.pnt/00000007.clo");
    ASSERT_EQ(flow.size(), 2u);
    EXPECT_EQ(flow[0], path("areas/TESTFILE/TEST.ZIP"));
    EXPECT_EQ(sent_tics("outbound/01180003.pnt/00000007.clo").size(), 1u);

    RunResult clean = run_fendocfg({"check"}, dir.path());
    EXPECT_EQ(clean.out.find("point"), std::string::npos) << clean.out;
}

}  // namespace
