// A forwarded file travels through the real binkd: node A (2:250/1) tosses a TIC for an area
// that node B (2:250/2) is connected to; binkd A calls binkd B on loopback and sends the file
// and the TIC; fendo at node B then tosses what arrived.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "binkd_peer.h"
#include "support/toss_node.h"

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

using BinkdInterop = BinkdLinkedNodes;

TEST_F(BinkdInterop, ForwardedFileAndTicReachTheDownlinkWhichTossesThem)
{
    // Node A gets the file from its uplink and forwards it to B, crash.
    a.config("akas", "[" + toml_str(NODE_A) + "]");
    a.add_area(AREA, {{"forward_group", toml_str("A")},
                      {"connected", "[" + toml_str(UPLINK) + ", " + toml_str(NODE_B) + "]"}});
    a.add_node(NODE_B, LINK_PW, "A", {{"flavour", toml_str("C")}});
    a.put_file_and_tic();
    RunResult tossed = a.toss();
    ASSERT_EQ(tossed.exit_code, 0) << tossed.out;
    ASSERT_EQ(a.names_in("outbound"), Names{"00fa0002.clo"}) << tossed.out;
    ASSERT_EQ(a.names_in("ticout").size(), 1u);

    // Node B takes files from A only.
    b.config("akas", "[" + toml_str(NODE_B) + "]");
    b.add_node(NODE_A, LINK_PW, "A");
    b.add_area(AREA, {{"connected", "[" + toml_str(NODE_A) + "]"}});

    ASSERT_TRUE(deliver_a_to_b([&] {
        return fs::exists(b.path("inbound/TEST.ZIP")) && !tic_in(b.path("inbound")).empty();
    }));

    // binkd deleted the sent TIC ("^") and the flow file, and kept the area's file.
    EXPECT_EQ(a.names_in("ticout"), Names{}) << binkd_logs();
    EXPECT_EQ(a.names_in("outbound"), Names{}) << binkd_logs();
    EXPECT_EQ(read_file(a.path("areas/TESTFILE/TEST.ZIP")), FILE_CONTENT);

    RunResult received = b.toss();
    ASSERT_EQ(received.exit_code, 0) << received.out;
    EXPECT_EQ(read_file(b.path("areas/TESTFILE/TEST.ZIP")), FILE_CONTENT) << received.out;
    EXPECT_EQ(read_file(b.path("areas/TESTFILE/FILES.BBS")), "TEST.ZIP     [00] A test file\r\n")
        << received.out;
    EXPECT_EQ(b.names_in("inbound"), Names{}) << received.out;
    EXPECT_EQ(received.out.find("ERROR"), std::string::npos) << received.out;
}

}  // namespace
