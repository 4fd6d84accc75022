// Whole runs of %PAUSE and %RESUME: a paused system stays connected but gets no tossed or
// hatched file until it resumes, and fendo.nod changes in its paused byte alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "manager/manager_node.h"

namespace {

using Lines = std::vector<std::string>;

// A second downlink of the shared area, never paused.
constexpr const char* OTHER = "2:280/6";
constexpr const char* SHARED = "SHARED";
// The flow files of the two downlinks (crash flavour).
constexpr const char* DOWNLINK_FLOW = "outbound/01180005.clo";
constexpr const char* OTHER_FLOW = "outbound/01180006.clo";

// How a file goes out to the systems of its area.
enum class Sending { toss, hatch };

struct PauseCase {
    const char* name;
    Sending sending;
};

void PrintTo(const PauseCase& c, std::ostream* os)
{
    *os << c.name;
}

class PauseTest : public ManagerNode, public testing::WithParamInterface<PauseCase> {
protected:
    void SetUp() override
    {
        ManagerNode::SetUp();
        add_area(SHARED, {{"forward_group", toml_str("F")},
                          {"connected", "[" + toml_str(UPLINK) + ", " + toml_str(DOWNLINK) + ", " +
                                            toml_str(OTHER) + "]"}});
        add_node(OTHER, "SIX", "A", {{"forward_groups", toml_str("F")}, {"flavour", "\"C\""}});
        // Stored after the others, out of address order: a rewrite from the sorted list in
        // memory would move it.
        add_node("2:280/3", "THREE", "A");
    }

    // Sends the file `name` (content of its own) into the shared area as the case says: tossed
    // from the uplink, or hatched here. The databases stay as the runs before left them.
    void send_file(const std::string& name)
    {
        std::string content = "PK\x03\x04 the bytes of " + name;
        if (GetParam().sending == Sending::toss) {
            put("inbound/" + name, content);
            TicText tic;
            tic.area = SHARED;
            tic.file = name;
            tic.crc = crc_hex(content);
            put_tic(tic, "SEND.TIC");
            run_again();
            return;
        }
        std::filesystem::create_directories(path("files"));
        put("files/" + name, content);
        RunResult hatched =
            run_fendo({"/HATCH", "/a", SHARED, "/f", path("files/" + name), "/d", "Hatched here"},
                      dir.path());
        EXPECT_EQ(hatched.exit_code, 0) << hatched.out;
    }

    // The files (not TICs) that the flow file `flow` sends, by name.
    Lines files_in(const std::string& flow) const
    {
        Lines names;
        for (const std::string& line : flow_lines(flow))
            if (!line.starts_with("^"))
                names.push_back(std::filesystem::path(line).filename().string());
        return names;
    }

    // The marker of the first log line that holds `text`; '\0' when none does.
    char log_marker(const std::string& text) const
    {
        for (const std::string& line : log_lines())
            if (line.find(text) != std::string::npos)
                return line[0];
        return '\0';
    }

    // The body of the last reply.
    Lines last_reply()
    {
        std::vector<StoredMsg> sent = replies();
        return sent.empty() ? Lines{} : body(sent.back());
    }
};

TEST_P(PauseTest, PausedSystemGetsNoFileUntilItResumes)
{
    build_databases();
    const std::string built = read_file(path("fendo.nod"));
    put_msg("10.msg", request({"%PAUSE", "%QUERY"}));
    run_again();
    Lines paused_reply = last_reply();
    ASSERT_FALSE(paused_reply.empty());
    EXPECT_EQ(paused_reply[0], "Your files are paused");
    EXPECT_NE(std::find(paused_reply.begin(), paused_reply.end(),
                        "  Paused                              : Yes"),
              paused_reply.end());
    EXPECT_TRUE(logged(MANAGER_MARK, "Your files are paused"));
    // The downlink keeps its connections.
    EXPECT_EQ(area_file().back(), "SHARED: 2:280/2 2:280/5 2:280/6");

    // fendo.nod differs in the downlink's paused byte alone.
    std::string expected = built;
    std::size_t flag = paused_byte_at(built, DOWNLINK_NODE);
    ASSERT_NE(flag, std::string::npos);
    expected[flag] = '\x01';
    EXPECT_TRUE(read_file(path("fendo.nod")) == expected);

    send_file("FIRST.ZIP");
    EXPECT_EQ(files_in(OTHER_FLOW), (Lines{"FIRST.ZIP"}));
    EXPECT_EQ(files_in(DOWNLINK_FLOW), Lines{});
    // Skipped at the level of the "Sending" lines, and left out of the Seenby lines.
    char sending = log_marker("Sending FIRST.ZIP to : 2:280/6");
    ASSERT_NE(sending, '\0');
    EXPECT_EQ(log_marker("Not sending FIRST.ZIP to : 2:280/5, its files are paused"), sending);
    std::vector<Lines> tics = sent_tics(OTHER_FLOW);
    ASSERT_EQ(tics.size(), 1u);
    EXPECT_EQ(std::find(tics[0].begin(), tics[0].end(), "Seenby 2:280/5"), tics[0].end());
    EXPECT_NE(std::find(tics[0].begin(), tics[0].end(), "Seenby 2:280/6"), tics[0].end());

    put_msg("20.msg", request({"%RESUME", "%QUERY"}));
    run_again();
    Lines resumed_reply = last_reply();
    ASSERT_FALSE(resumed_reply.empty());
    EXPECT_EQ(resumed_reply[0], "Your files are sent again");
    EXPECT_NE(std::find(resumed_reply.begin(), resumed_reply.end(),
                        "  Paused                              : No"),
              resumed_reply.end());
    EXPECT_TRUE(read_file(path("fendo.nod")) == built);

    send_file("SECOND.ZIP");
    EXPECT_EQ(files_in(OTHER_FLOW), (Lines{"FIRST.ZIP", "SECOND.ZIP"}));
    EXPECT_EQ(files_in(DOWNLINK_FLOW), (Lines{"SECOND.ZIP"}));
    EXPECT_FALSE(log_holds(*this, "Not sending SECOND.ZIP"));
}

INSTANTIATE_TEST_SUITE_P(Sendings, PauseTest,
                         testing::Values(PauseCase{"Toss", Sending::toss},
                                         PauseCase{"Hatch", Sending::hatch}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
