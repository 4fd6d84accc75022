// A long-named file that a toss put into the holding directory for a pass-through area: the
// maintenance keeps it while the outgoing TIC or the flow file of the toss still names it, and
// deletes it once both are gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "maint_node.h"

namespace {

constexpr const char* LONG_NAME = "averylongfilename-2026.zip";
constexpr const char* FLOW = "outbound/01180003.clo";

using LongNameHolding = MaintNode;

TEST_F(LongNameHolding, FileStaysWhileItsTicOrItsFlowFileNamesIt)
{
    add_forward_area(AREA, {UPLINK, "2:280/3"}, {{"passthru", "true"}});
    add_downlink("2:280/3");
    RunResult toss = toss_tic(naming_file(incoming_tic({}), LONG_NAME), LONG_NAME);
    const std::string held = path(std::string("holding/") + LONG_NAME);
    ASSERT_EQ(read_file(held), FILE_CONTENT) << toss.out;
    ASSERT_EQ(flow_lines(FLOW).size(), 2u) << toss.out;
    ASSERT_EQ(flow_lines(FLOW)[0], held);
    ASSERT_EQ(tic_out_names().size(), 1u);
    const std::string tic = "ticout/" + tic_out_names()[0];
    ASSERT_NE(read_file(path(tic)).find(std::string("\r\nFile ") + LONG_NAME + "\r\n"),
              std::string::npos);
    const std::string sent_flow = read_file(path(FLOW));
    const std::string sent_tic = read_file(path(tic));

    // Puts back the file `rel` as the toss left it, or deletes it as the mailer does once sent.
    auto left = [&](const std::string& rel, bool there, const std::string& text) {
        if (there)
            put(rel, text);
        else
            std::filesystem::remove(path(rel));
    };
    // What the mailer has still to send, in turn; the last step sent everything.
    struct Step {
        bool flow;
        bool tic;
    };
    const Step steps[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.flow ? "flow file" : "no flow file") + ", " +
                     (step.tic ? "TIC" : "no TIC"));
        left(FLOW, step.flow, sent_flow);
        left(tic, step.tic, sent_tic);
        bool kept = step.flow || step.tic;

        RunResult run = maint();

        EXPECT_EQ(file_exists(held), kept) << run.out;
        EXPECT_EQ(shows_line(run.out, std::string(DELETING) + LONG_NAME), !kept) << run.out;
    }
}

}  // namespace
