// The exec line of examples/run/binkd.conf in the real binkd: after a call that brought a TIC,
// binkd runs fendo in the node directory. A TIC whose file comes in the next call waits, and
// the run after that call tosses it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "binkd_peer.h"
#include "support/toss_node.h"

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// The example's exec line for a node in `node_dir` whose fendo is `fendo`: the example's
// paths of the node directory and the installed program replaced.
std::string example_exec_line(const std::string& node_dir, const std::string& fendo)
{
    std::ifstream in(std::string(FENDO_SOURCE_DIR) + "/examples/run/binkd.conf");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with("exec "))
            continue;
        for (auto [from, to] : {std::pair{std::string("/srv/fido/node"), node_dir},
                                std::pair{std::string("/usr/bin/fendo"), fendo}}) {
            auto at = line.find(from);
            if (at != std::string::npos)
                line.replace(at, from.size(), to);
        }
        return line + "\n";
    }
    return "";
}

class BinkdExec : public BinkdLinkedNodes {
protected:
    // The runs of fendo at node B that have ended.
    int runs_ended() const
    {
        int ended = 0;
        for (const std::string& line : b.log_lines())
            ended += line.ends_with(" FENDO Fendo ended");
        return ended;
    }
};

TEST_F(BinkdExec, ExampleExecLineTossesATicWhoseFileCameInTheNextCall)
{
    const std::string exec = example_exec_line(b.dir.path(), FENDO_BINARY);
    ASSERT_NE(exec.find(b.dir.path()), std::string::npos) << exec;
    ASSERT_NE(exec.find(FENDO_BINARY), std::string::npos) << exec;
    b_config_extra = exec;

    // Node B takes files from A; A sends the TIC in one call and its file in the next.
    b.config("akas", "[" + toml_str(NODE_B) + "]");
    b.add_node(NODE_A, LINK_PW, "A");
    b.add_area(AREA, {{"connected", "[" + toml_str(NODE_A) + "]"}});
    b.build_databases();
    TicText tic;
    tic.from = NODE_A;
    tic.pw = LINK_PW;
    fs::create_directories(a.path("send"));
    a.put("send/TEST.TIC", tic.to_text());
    a.put("send/TEST.ZIP", FILE_CONTENT);

    a.put("outbound/00fa0002.flo", a.path("send/TEST.TIC") + "\n");
    ASSERT_TRUE(deliver_a_to_b([&] { return runs_ended() == 1; }));
    EXPECT_TRUE(b.logged('#', "Waiting for TEST.ZIP")) << binkd_logs();
    EXPECT_EQ(b.names_in("inbound"), Names{"TEST.TIC"}) << binkd_logs();

    a.put("outbound/00fa0002.flo", a.path("send/TEST.ZIP") + "\n");
    ASSERT_TRUE(deliver_a_to_b([&] { return runs_ended() == 2; }));
    EXPECT_EQ(b.names_in("inbound"), Names{}) << binkd_logs();
    EXPECT_EQ(read_file(b.path("areas/TESTFILE/TEST.ZIP")), FILE_CONTENT) << binkd_logs();
    EXPECT_EQ(read_file(b.path("areas/TESTFILE/FILES.BBS")), "TEST.ZIP     [00] A test file\r\n");
}

}  // namespace
