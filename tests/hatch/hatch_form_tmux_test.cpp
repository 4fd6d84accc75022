// The hatch form on a real terminal: fendo /HATCH in a detached tmux pane, typed into.
#include <memory>
#include <string>
#include <vector>

#include "hatch_node.h"
#include "support/tmux.h"

namespace {

constexpr int HEIGHT = 25;
constexpr int BODY_TOP = 5;  // the screen row of the body window's first interior row

// `count` light shades (B1h), the empty positions of a field as the terminal shows them.
std::string shades(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "\u2592";
    return text;
}

// The last SGR colour code of `text` starting with `first` ('3' or '9' foreground, '4'
// background), e.g. "97"; "" when there is none.
std::string last_colour(const std::string& text, const std::string& firsts)
{
    std::string found;
    for (std::size_t at = text.find("\x1b["); at != std::string::npos;
         at = text.find("\x1b[", at + 2)) {
        std::size_t end = text.find('m', at);
        if (end == std::string::npos)
            break;
        std::string code = text.substr(at + 2, end - at - 2);
        if (code.size() == 2 && firsts.find(code[0]) != std::string::npos)
            found = code;
    }
    return found;
}

// One prompt of the form: its text, its field's width and its row in the body window.
struct Prompt {
    std::string text;
    int width;
    int row;
};

const Prompt AREA_PROMPT = {" Enter Area     : ", 13, 1};
const Prompt FILE_PROMPT = {" Enter filename : ", 60, 2};
const Prompt DESC_PROMPT = {" Enter Desc     : ", 60, 3};
const Prompt REPLACES_PROMPT = {" Replaces       : ", 12, 4};

class HatchFormOnTerminal : public HatchNode {
protected:
    // Starts fendo /HATCH in a pane of 80 x 25, its exit code going to exit_code.
    void start()
    {
        add_forward_area(AREA, {"2:280/3"});
        add_downlink("2:280/3");
        put_hatched();
        build_databases();
        server_ = std::make_unique<TmuxServer>(tmux_, dir.path());
        const std::string command = std::string("TERM=screen '") + FENDO_BINARY +
                                    "' /HATCH; echo $? > exit_code; exec sleep 60";
        RunResult started = server_->start(command, 80, HEIGHT);
        ASSERT_EQ(started.exit_code, 0) << started.err;
    }

    // Waits for the empty field of `prompt` and checks its place, cursor and colours.
    void expect_empty_field(const Prompt& prompt) const
    {
        const int row = BODY_TOP + prompt.row;
        ASSERT_TRUE(server_->wait_for_row(row, prompt.text + shades(prompt.width), HEIGHT, 10))
            << prompt.text << "not shown:\n"
            << screen();
        EXPECT_EQ(server_->cursor(), "18," + std::to_string(row));
        // The colours in force where the field starts: 0Fh, bright white on black.
        std::string before;
        std::vector<std::string> coloured = server_->rows(HEIGHT, true);
        for (int r = 0; r < row; ++r)
            before += coloured[r] + "\n";
        before += coloured[row].substr(0, coloured[row].find("\u2592"));
        EXPECT_EQ(last_colour(before, "39"), "97") << coloured[row];
        EXPECT_EQ(last_colour(before, "4"), "40") << coloured[row];
    }

    // Types `text` into the field of `prompt`, checks it shown as `shown`, and presses Enter.
    void type_into(const Prompt& prompt, const std::string& text, const std::string& shown) const
    {
        expect_empty_field(prompt);
        ASSERT_EQ(server_->send_keys({text}, true).exit_code, 0);
        const int row = BODY_TOP + prompt.row;
        const int left = prompt.width - static_cast<int>(shown.size());
        EXPECT_TRUE(server_->wait_for_row(row, prompt.text + shown + shades(left), HEIGHT, 10))
            << screen();
        ASSERT_EQ(server_->send_keys({"Enter"}).exit_code, 0);
        // Shown again without the field's pad characters.
        EXPECT_TRUE(server_->wait_for_row(row, prompt.text + shown, HEIGHT, 10)) << screen();
    }

    std::string screen() const
    {
        std::string text;
        for (const std::string& row : server_->rows(HEIGHT))
            text += row + "\n";
        return text;
    }

    void SetUp() override
    {
        tmux_ = find_tmux();
        if (tmux_.empty())
            GTEST_SKIP() << "tmux is not installed";
    }

    std::string tmux_;
    std::unique_ptr<TmuxServer> server_;
};

TEST_F(HatchFormOnTerminal, TypedValuesHatchTheFile)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(type_into(AREA_PROMPT, "testfile", "TESTFILE"));
    ASSERT_NO_FATAL_FAILURE(type_into(FILE_PROMPT, "files/newfile.zip", "FILES/NEWFILE.ZIP"));
    ASSERT_NO_FATAL_FAILURE(type_into(DESC_PROMPT, "A new file", "A new file"));
    // Asked because the area was typed in.
    ASSERT_NO_FATAL_FAILURE(type_into(REPLACES_PROMPT, "old.zip", "OLD.ZIP"));

    ASSERT_TRUE(wait_for_file(path("exit_code"), 10)) << screen();
    EXPECT_EQ(read_file(path("exit_code")), "0\n");
    const std::string shown = screen();
    EXPECT_NE(shown.find(" \u25A0 Sending to : 2:280/3\n \u25A0 Done\n"), std::string::npos)
        << shown;
    std::vector<Lines> tics = sent_tics("outbound/01180003.clo");
    ASSERT_EQ(tics.size(), 1u) << shown;
    const Lines head(tics[0].begin(), tics[0].begin() + std::min<std::size_t>(7, tics[0].size()));
    EXPECT_EQ(head,
              (Lines{"Area TESTFILE", "Origin 2:280/1", "From 2:280/1", "File NEWFILE.ZIP",
                     "Desc A new file", "CRC " + crc_hex(HATCHED_CONTENT), "Replaces OLD.ZIP"}));
    EXPECT_EQ(flow_lines("outbound/01180003.clo").at(0), path("files/NEWFILE.ZIP"));
}

TEST_F(HatchFormOnTerminal, EscInTheFileFieldEndsWithCodeOneAndNoTic)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(type_into(AREA_PROMPT, "testfile", "TESTFILE"));
    expect_empty_field(FILE_PROMPT);
    ASSERT_EQ(server_->send_keys({"files/new", "Escape"}).exit_code, 0);

    ASSERT_TRUE(wait_for_file(path("exit_code"), 10)) << screen();
    EXPECT_EQ(read_file(path("exit_code")), "1\n");
    const std::string shown = screen();
    EXPECT_EQ(shown.find("Error"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Creating TIC file"), std::string::npos) << shown;
    EXPECT_EQ(tic_out_names(), Lines{});
    EXPECT_EQ(names_in("outbound"), Lines{});
    EXPECT_EQ(names_in("dupes"), Lines{});
}

// A typed value goes through the checks of a value given as a switch.
TEST_F(HatchFormOnTerminal, TypedFileNameWithBlankIsRefused)
{
    put_hatched("NEW FILE.ZIP");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(type_into(AREA_PROMPT, "testfile", "TESTFILE"));
    ASSERT_NO_FATAL_FAILURE(type_into(FILE_PROMPT, "files/new file.zip", "FILES/NEW FILE.ZIP"));

    ASSERT_TRUE(wait_for_file(path("exit_code"), 10)) << screen();
    EXPECT_EQ(read_file(path("exit_code")), "1\n");
    const std::string shown = screen();
    EXPECT_NE(shown.find(" Error : File name holds a blank!"), std::string::npos) << shown;
    EXPECT_TRUE(logged('*', "Hatch : File name holds a blank"));
    EXPECT_EQ(shown.find("Creating TIC file"), std::string::npos) << shown;
    EXPECT_EQ(tic_out_names(), Lines{});
    EXPECT_EQ(names_in("outbound"), Lines{});
    EXPECT_EQ(names_in("dupes"), Lines{});
}

}  // namespace
