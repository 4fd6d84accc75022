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

constexpr const char* NODE_A = "2:250/1";
constexpr const char* NODE_B = "2:250/2";
constexpr const char* LINK_PW = "BINKPW";
constexpr int WAIT_SECONDS = 20;
constexpr int PORT_TRIES = 3;

std::string with_domain(const char* address)
{
    return std::string(address) + "@fidonet";
}

bool has_tic(const std::string& dir)
{
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".TIC" || entry.path().extension() == ".tic")
            return true;
    return false;
}

class BinkdInterop : public ::testing::Test {
protected:
    void SetUp() override
    {
        binkd = find_binkd();
        if (binkd.empty())
            GTEST_SKIP() << "binkd is not installed";
    }

    // Everything binkd wrote about the sessions, for failure messages.
    std::string binkd_logs() const
    {
        std::string logs;
        for (const TossNodeDir* node : {&a, &b})
            for (const char* name : {"binkd.log", "binkd.out"})
                logs += "--- " + node->path(name) + "\n" + read_file(node->path(name));
        return logs;
    }

    // Starts binkd B as a server on a free loopback port; returns the port, or 0.
    int start_server()
    {
        for (int attempt = 0; attempt < PORT_TRIES; ++attempt) {
            int port = free_loopback_port();
            if (!port)
                continue;
            BinkdSetup setup{with_domain(NODE_B),
                             b.path("outbound"),
                             b.path("inbound"),
                             b.dir.path(),
                             port,
                             with_domain(NODE_A),
                             LINK_PW,
                             "-"};
            b.put("binkd.cfg", binkd_config(setup));
            if (!server.start(binkd, {"-s", b.path("binkd.cfg")}, b.dir.path(),
                              b.path("binkd.out")))
                continue;
            if (wait_until([&] { return port_open(port) || !server.running(); }, WAIT_SECONDS) &&
                server.running())
                return port;
            server.stop();
        }
        return 0;
    }

    std::string binkd;
    TossNodeDir a;
    TossNodeDir b;
    BackgroundProcess server;
    BackgroundProcess client;
};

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

    int port = start_server();
    ASSERT_NE(port, 0) << "binkd B did not start\n" << binkd_logs();
    BinkdSetup setup{with_domain(NODE_A),
                     a.path("outbound"),
                     a.path("binkd-in"),
                     a.dir.path(),
                     0,
                     with_domain(NODE_B),
                     LINK_PW,
                     "127.0.0.1:" + std::to_string(port)};
    fs::create_directory(a.path("binkd-in"));
    a.put("binkd.cfg", binkd_config(setup));
    ASSERT_TRUE(client.start(binkd, {"-p", "-P", with_domain(NODE_B), a.path("binkd.cfg")},
                             a.dir.path(), a.path("binkd.out")));
    bool client_done = wait_until([&] { return !client.running(); }, WAIT_SECONDS);
    client.stop();
    bool arrived = wait_until(
        [&] { return fs::exists(b.path("inbound/TEST.ZIP")) && has_tic(b.path("inbound")); },
        WAIT_SECONDS);
    server.stop();
    ASSERT_TRUE(client_done) << "binkd A did not end\n" << binkd_logs();
    ASSERT_TRUE(arrived) << binkd_logs();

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
