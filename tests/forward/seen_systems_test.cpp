// Whole runs with skip_seen_systems on and off: on, a tossed file is not forwarded to a system
// that a Seenby line of the received TIC names (its point included); off, every connected system
// gets it. The TICs sent carry the same Seenby lines either way.
#include <filesystem>
#include <string>
#include <vector>

#include "support/forward_node.h"

namespace {

struct SkipCase {
    const char* name;
    const char* setting;  // TOML value of skip_seen_systems
    Lines served;         // the flow files written, sorted
};

void PrintTo(const SkipCase& c, std::ostream* os)
{
    *os << c.name;
}

const char* const NODE_FLOW = "outbound/01180003.clo";
const char* const POINT_FLOW = "outbound/01180003.pnt/00000005.clo";
const char* const OTHER_FLOW = "outbound/01180004.clo";

// The Seenby lines of every TIC sent: those received, then ours for the area's systems.
const Lines SENT_SEENBYS = {"Seenby 2:280/2", "Seenby 2:280/3.5", "Seenby 2:280/4",
                            "Seenby 2:280/3", "Seenby 2:280/3.5", "Seenby 2:280/4"};

class SkipSeenSystems : public ForwardNode, public testing::WithParamInterface<SkipCase> {};

// The received TIC names the point 2:280/3.5, but not its node 2:280/3, and the node 2:280/4.
TEST_P(SkipSeenSystems, LeavesOutOnlyTheSystemsNamedWhenOn)
{
    const SkipCase& c = GetParam();
    config("skip_seen_systems", c.setting);
    add_forward_area(AREA, {UPLINK, "2:280/3", "2:280/3.5", "2:280/4"});
    for (const char* downlink : {"2:280/3", "2:280/3.5", "2:280/4"})
        add_downlink(downlink);
    std::filesystem::create_directory(path("outbound/01180003.pnt"));

    toss_tic(incoming_tic({"Seenby 2:280/2", "Seenby 2:280/3.5", "Seenby 2:280/4"}));

    Lines written;
    for (const char* flow : {NODE_FLOW, POINT_FLOW, OTHER_FLOW})
        if (file_exists(path(flow)))
            written.push_back(flow);
    EXPECT_EQ(written, c.served);
    for (const std::string& flow : written) {
        SCOPED_TRACE(flow);
        std::vector<Lines> tics = sent_tics(flow);
        ASSERT_EQ(tics.size(), 1u);
        Lines seenbys;
        for (const std::string& line : tics[0])
            if (line.starts_with("Seenby "))
                seenbys.push_back(line);
        EXPECT_EQ(seenbys, SENT_SEENBYS);
    }
    const bool skipped = c.served.size() < 3;
    for (const char* seen : {"2:280/3.5", "2:280/4"}) {
        EXPECT_EQ(logged('%', "Not sending TEST.ZIP to : " + std::string(seen) + " (in Seenby)"),
                  skipped)
            << seen;
        EXPECT_EQ(logged('%', "Sending TEST.ZIP to : " + std::string(seen)), !skipped) << seen;
    }
    EXPECT_TRUE(logged('%', "Sending TEST.ZIP to : 2:280/3"));
    int not_sent = 0;
    for (const std::string& line : log_lines())
        not_sent += line.find("Not sending") != std::string::npos;
    EXPECT_EQ(not_sent, skipped ? 2 : 0) << read_file(path("fendo.log"));
}

INSTANTIATE_TEST_SUITE_P(Forward, SkipSeenSystems,
                         testing::Values(SkipCase{"On", "true", {NODE_FLOW}},
                                         SkipCase{
                                             "Off", "false", {NODE_FLOW, POINT_FLOW, OTHER_FLOW}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
