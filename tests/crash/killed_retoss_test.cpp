// A retoss killed at each change it makes, from giving a .BAD TIC its name back to deleting that
// TIC: a TIC renamed is just a TIC, so the next run, without --retoss, tosses it to the end.
#include <string>
#include <vector>

#include "support/toss_node.h"
#include "support/traced_run.h"

namespace {

constexpr const char* DOWNLINK = "2:280/3";

// A node whose inbound holds TEST.BAD, a TIC that failed before its area was created, and its
// file; the area is there now, with a downlink.
class RetossNode : public TossNodeDir {
public:
    RetossNode()
    {
        add_area(AREA, {{"forward_group", toml_str("A")},
                        {"connected", "[" + toml_str(UPLINK) + ", " + toml_str(DOWNLINK) + "]"}});
        add_node(DOWNLINK, "PW3", "A", {{"flavour", toml_str("C")}});
        build_databases();
        put_file_and_tic({}, "TEST.BAD");
    }
};

TEST(KilledRetoss, TheNextRunTossesTheRenamedTic)
{
    if (!strace_installed())
        GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";
    std::vector<TracedCall> changes;
    {
        RetossNode node;
        changes = changing_calls(
            TracedRun{.dir = node.dir.path(), .args = {"--retoss"}},
            ChangeFilter{.from = "TEST.BAD", .until = [](const TracedCall& call) {
                             return call.call == "unlink" &&
                                    call.text.find("/TEST.TIC\"") != std::string::npos;
                         }});
    }
    ASSERT_GE(changes.size(), 3u);
    ASSERT_EQ(changes.front().call, "renameat2") << changes.front().text;
    ASSERT_EQ(changes.back().call, "unlink") << changes.back().text;

    // A kill at the rename itself leaves the .BAD for the next retoss.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE("killed at " + changes[i].text);
        RetossNode node;
        const std::string bad = read_file(node.path("inbound/TEST.BAD"));
        ASSERT_NE(run_killed_at({.dir = node.dir.path(), .args = {"--retoss"}}, changes[i]), "");
        if (i == 0) {
            EXPECT_EQ(node.names_in("inbound"), (std::vector<std::string>{"TEST.BAD", "TEST.ZIP"}));
            EXPECT_EQ(read_file(node.path("inbound/TEST.BAD")), bad);
            continue;
        }

        RunResult rerun = run_fendo({}, node.dir.path());

        EXPECT_EQ(rerun.exit_code, 0) << rerun.out;
        EXPECT_EQ(node.names_in("inbound"), std::vector<std::string>{}) << rerun.out;
        EXPECT_EQ(read_file(node.path("areas/TESTFILE/TEST.ZIP")), FILE_CONTENT);
        EXPECT_EQ(read_file(node.path("areas/TESTFILE/FILES.BBS")),
                  "TEST.ZIP     [00] A test file\r\n");
        EXPECT_NE(read_file(node.path("outbound/01180003.clo")).find("/TESTFILE/TEST.ZIP\n"),
                  std::string::npos);
    }
}

}  // namespace
