// An input field on a real terminal: the probe program edits an area field in a detached tmux
// pane; the pane must show the field at its place in bright white, the typed text in upper
// case, and the stored result must come back after Enter.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "support/tmux.h"

namespace {

constexpr int HEIGHT = 25;
constexpr int FIELD_ROW = 6;  // interior row 1 of the body window, which starts at row 5

std::string shades(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "\u2592";  // the light shade of code page 437 (B1h) as the terminal shows it
    return text;
}

TEST(InputFieldOnTerminal, TypedTextShownAndStoredUpperCase)
{
    const std::string tmux = find_tmux();
    if (tmux.empty())
        GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    TmuxServer server(tmux, dir.path());
    const std::string command = std::string("TERM=screen '") + INPUT_FIELD_PROBE +
                                "' result; echo $? > exit_code; exec sleep 60";
    RunResult started = server.start(command, 80, HEIGHT);
    ASSERT_EQ(started.exit_code, 0) << started.err;

    const std::string label = " Area          :  ";
    ASSERT_TRUE(server.wait_for_row(FIELD_ROW, label + shades(13), HEIGHT, 10))
        << "field not shown: " << server.rows(HEIGHT).at(FIELD_ROW);
    EXPECT_TRUE(server.wait_for_cursor("18,6", 5)) << server.cursor();
    // Attribute 0Fh, bright white on black, starts where the field starts.
    const std::string coloured = server.rows(HEIGHT, true).at(FIELD_ROW);
    const size_t colon = coloured.find(':'), field = coloured.find("\u2592");
    ASSERT_NE(field, std::string::npos) << coloured;
    EXPECT_NE(coloured.substr(colon, field - colon).find("97"), std::string::npos) << coloured;

    ASSERT_EQ(server.send_keys({"fido"}, true).exit_code, 0);
    EXPECT_TRUE(server.wait_for_row(FIELD_ROW, label + "FIDO" + shades(9), HEIGHT, 10))
        << server.rows(HEIGHT).at(FIELD_ROW);
    EXPECT_TRUE(server.wait_for_cursor("22,6", 5)) << server.cursor();
    // The terminal's Home key (a VT sequence) reaches the editor as Home.
    ASSERT_EQ(server.send_keys({"Home", "x", "Enter"}).exit_code, 0);

    ASSERT_TRUE(wait_for_file(dir / "exit_code", 10)) << "the probe did not end within 10 s";
    EXPECT_EQ(read_file(dir / "exit_code"), "0\n");
    EXPECT_EQ(read_file(dir / "result"), "1C0D XFIDO\n");
}

}  // namespace
