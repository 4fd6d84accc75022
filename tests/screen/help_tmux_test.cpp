// fendo /? on a real terminal: run in a detached tmux pane of 80 columns, the pane must show
// the drawn help screen row by row, and keep showing all of it after the program ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tmux.h"
#include "version.h"

namespace {

struct PaneCase {
    const char* name;
    int height;
    const char* cursor;  // where the program leaves it, "x,y"
};

void PrintTo(const PaneCase& c, std::ostream* os)
{
    *os << c.name;
}

class HelpOnTerminal : public testing::TestWithParam<PaneCase> {};

TEST_P(HelpOnTerminal, PaneShowsTheDrawnHelpScreen)
{
    const std::string tmux = find_tmux();
    if (tmux.empty())
        GTEST_SKIP() << "tmux is not installed";
    const int height = GetParam().height;
    TempDir dir;
    TmuxServer server(tmux, dir.path());

    // The shell keeps the pane open after fendo ends, so that its screen can be captured as it
    // was left; the exit code file tells that fendo is done.
    const std::string command =
        std::string("TERM=screen '") + FENDO_BINARY + "' '/?'; echo $? > exit_code; exec sleep 60";
    RunResult started = server.start(command, 80, height);
    ASSERT_EQ(started.exit_code, 0) << started.err;
    ASSERT_TRUE(wait_for_file(dir / "exit_code", 10)) << "fendo /? did not end within 10 s";
    EXPECT_EQ(read_file(dir / "exit_code"), "0\n");

    std::vector<std::string> rows = server.rows(height);
    std::string rule;
    for (int i = 0; i < 80; ++i)
        rule += "\u2500";
    const std::vector<std::string> expected = {
        "Fendo v" FENDO_VERSION " - FidoNet file echo processor - 1992-95",
        "Help",
        "",
        rule,
        "",
        "",
        "  Command line parameters :",
        "",
        "    --nomgr     /NOMGR    : Deactivate FenMan",
        "    --hatch     /HATCH    : Start up interactive session to hatch a file",
        "    --maint     /MAINT    : Pack the dupe files according to area information",
        "    --nodup     /NODUP    : Turn off any dupe checking for this session",
        "    --nocrc     /NOCRC    : Turn off any crc checking for this session",
        "    --wait=<n>  /WAIT <n> : Wait up to n hours for a TIC's file (default 48)",
        "    --retoss    /RETOSS   : Toss the .BAD TICs whose files are there again",
        "    -C <dir>              : Run in the node directory dir (--directory=<dir>)",
        "    -h, --help  /?        : Show this help",
        "    -V, --version         : Show the version",
        "",
        "  Use \"FENDO /HATCH /?\" to get help on hatching files",
    };
    for (size_t row = 0; row < expected.size(); ++row)
        EXPECT_EQ(rows[row], expected[row]) << "row " << row;
    for (size_t row = expected.size(); row < rows.size(); ++row)
        EXPECT_EQ(rows[row], "") << "row " << row;  // the rest of the screen, and below it

    // The heading is yellow on blue (bright yellow 93, blue background 44).
    const std::string first = server.rows(height, true).at(0);
    const std::string colours = first.substr(0, first.find("Fendo"));
    EXPECT_NE(colours.find("93"), std::string::npos) << colours;
    EXPECT_NE(colours.find("44"), std::string::npos) << colours;

    EXPECT_TRUE(server.wait_for_cursor(GetParam().cursor, 5)) << server.cursor();
}

INSTANTIATE_TEST_SUITE_P(
    Panes, HelpOnTerminal,
    // Below the 25 screen rows when the terminal has room; on 25 rows below the help's text,
    // since a line feed on the last row would scroll the banner away.
    testing::Values(PaneCase{"ThirtyRows", 30, "0,25"}, PaneCase{"TwentyFiveRows", 25, "0,20"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
