// A pass-through file for a files-only downlink stays in the holding directory while its
// flow-file line waits for binkd, and the maintenance run deletes it once binkd has sent it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "binkd_peer.h"
#include "support/toss_node.h"

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

using MaintBinkd = BinkdLinkedNodes;

// Both /MAINT runs work on the same node directory and differ only in the delivery between them,
// so the first shows that a pending flow file protects the held file and the second that its
// sending releases it.
TEST_F(MaintBinkd, PassThroughFileGoesOnceBinkdHasSentIt)
{
    a.config("akas", "[" + toml_str(NODE_A) + "]");
    a.add_area(AREA, {{"forward_group", toml_str("A")},
                      {"passthru", "true"},
                      {"connected", "[" + toml_str(UPLINK) + ", " + toml_str(NODE_B) + "]"}});
    a.add_node(NODE_B, LINK_PW, "A", {{"flavour", toml_str("C")}, {"files_only", "true"}});
    a.put_file_and_tic();
    RunResult tossed = a.toss();
    ASSERT_EQ(tossed.exit_code, 0) << tossed.out;
    ASSERT_EQ(a.names_in("holding"), Names{"TEST.ZIP"}) << tossed.out;
    // The downlink is files_only, so no TIC may be queued for it; the flow file checked next names
    // the archive alone.
    ASSERT_EQ(a.names_in("ticout"), Names{}) << tossed.out;
    // The flow file's name is net and node as four hex digits each, here 00fa = 250 and 0002 = 2;
    // the c of .clo is the flavour set on the link.
    ASSERT_EQ(a.names_in("outbound"), Names{"00fa0002.clo"}) << tossed.out;

    RunResult waiting = run_fendo({"/MAINT"}, a.dir.path());
    ASSERT_EQ(waiting.exit_code, 0) << waiting.out;
    EXPECT_EQ(a.names_in("holding"), Names{"TEST.ZIP"}) << waiting.out;

    b.config("akas", "[" + toml_str(NODE_B) + "]");
    b.add_node(NODE_A, LINK_PW, "A");
    // This has to stop the test on failure, since an undelivered file would rightly still be in
    // holding below.
    ASSERT_TRUE(deliver_a_to_b([&] { return fs::exists(b.path("inbound/TEST.ZIP")); }));
    EXPECT_EQ(read_file(b.path("inbound/TEST.ZIP")), FILE_CONTENT);

    RunResult sent = run_fendo({"/MAINT"}, a.dir.path());
    ASSERT_EQ(sent.exit_code, 0) << sent.out;
    EXPECT_EQ(a.names_in("holding"), Names{}) << sent.out << binkd_logs();
    EXPECT_NE(sent.out.find("Deleting file : TEST.ZIP"), std::string::npos) << sent.out;
}

}  // namespace
