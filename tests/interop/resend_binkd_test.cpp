// A file sent again travels through the real binkd: node B (2:250/2) lost a file of an area it
// gets from node A (2:250/1) and asks FenMan at A for it with %RESEND; binkd A calls binkd B on
// loopback and sends the file and its new TIC; fendo at B tosses them and lists the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "binkd_peer.h"
#include "support/stored_msg.h"
#include "support/toss_node.h"

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

constexpr const char* CONTENT = "PK\x03\x04 the lost release\n";
constexpr const char* DESC = "The lost release";

struct ResendCase {
    const char* name;
    const char* file;   // as it lies in A's area and is asked for
    const char* entry;  // its line in A's FILES.BBS and, tossed, in B's
};

const ResendCase RESEND_CASES[] = {
    {"DosName", "LOST.ZIP", "LOST.ZIP     [00] The lost release\r\n"},
    {"LongName", "the-lost-release-2026.tar.gz",
     "the-lost-release-2026.tar.gz [00] The lost release\r\n"},
};

void PrintTo(const ResendCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResendOverBinkd : public BinkdLinkedNodes,
                        public ::testing::WithParamInterface<ResendCase> {};

TEST_P(ResendOverBinkd, DownlinkTossesAndListsTheFileSentAgain)
{
    const ResendCase& c = GetParam();
    const std::string file = c.file;

    // Node A's area goes to B, crash; the file lies there, listed.
    a.config("akas", "[" + toml_str(NODE_A) + "]");
    a.add_area(AREA,
               {{"forward_group", toml_str("A")}, {"connected", "[" + toml_str(NODE_B) + "]"}});
    a.add_node(NODE_B, LINK_PW, "A", {{"flavour", toml_str("C")}, {"mgr_allowed", "true"}});
    a.put("areas/TESTFILE/" + file, CONTENT);
    a.put("areas/TESTFILE/FILES.BBS", c.entry);
    StoredMsgText request;
    request.subject = LINK_PW;
    request.orig_net = 250;
    request.orig_node = 2;
    request.dest_net = 250;
    request.dest_node = 1;
    request.lines = {"%RESEND " + file};
    a.put("netmail/2.msg", request.bytes());
    RunResult answered = a.toss();
    ASSERT_EQ(answered.exit_code, 0) << answered.out << answered.err;
    ASSERT_EQ(a.names_in("outbound"), Names{"00fa0002.clo"}) << answered.out;
    std::vector<StoredMsg> replies = read_stored_msgs(a.path("netmail"));
    ASSERT_EQ(replies.size(), 1u) << answered.out;
    EXPECT_NE(std::find(replies[0].lines.begin(), replies[0].lines.end(),
                        "File " + file + " : Sent again from TESTFILE"),
              replies[0].lines.end())
        << testing::PrintToString(replies[0].lines);

    // Node B takes files from A only.
    b.config("akas", "[" + toml_str(NODE_B) + "]");
    b.add_node(NODE_A, LINK_PW, "A");
    b.add_area(AREA, {{"connected", "[" + toml_str(NODE_A) + "]"}});

    ASSERT_TRUE(deliver_a_to_b([&] {
        return fs::exists(b.path("inbound/" + file)) && !tic_in(b.path("inbound")).empty();
    }));

    // binkd sent both and emptied the flow file; the TIC is gone, A's file stays.
    EXPECT_EQ(a.names_in("outbound"), Names{}) << binkd_logs();
    EXPECT_EQ(a.names_in("ticout"), Names{}) << binkd_logs();
    EXPECT_EQ(read_file(a.path("areas/TESTFILE/" + file)), CONTENT);

    RunResult received = b.toss();
    ASSERT_EQ(received.exit_code, 0) << received.out;
    EXPECT_EQ(read_file(b.path("areas/TESTFILE/" + file)), CONTENT) << received.out;
    EXPECT_EQ(read_file(b.path("areas/TESTFILE/FILES.BBS")), c.entry) << received.out;
    EXPECT_EQ(b.names_in("inbound"), Names{}) << received.out;
    EXPECT_EQ(received.out.find("ERROR"), std::string::npos) << received.out;
    EXPECT_NE(received.out.find(DESC), std::string::npos) << received.out;
}

INSTANTIATE_TEST_SUITE_P(Binkd, ResendOverBinkd, ::testing::ValuesIn(RESEND_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
