// The window library on the 80 x 25 cell array: opening, frames, titles, shadows, output,
// scrolling, closing with redraw, direct writes and the cursor.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "screen/presenter.h"
#include "screen/window_output.h"
#include "screen/window_stack.h"

namespace {

using Screen = std::array<uint8_t, SCREEN_ROWS * SCREEN_COLS * 2>;

// A cell is two bytes, character first, so column 2 of row 1 is at (80 + 2) * 2 = 164. The
// position is not checked; callers keep within the 80 x 25 cells.
uint8_t char_at(int col, int row)
{
    return dsp_buf[(row * SCREEN_COLS + col) * 2];
}

uint8_t attr_at(int col, int row)
{
    return dsp_buf[(row * SCREEN_COLS + col) * 2 + 1];
}

Screen screen_copy()
{
    Screen s;
    memcpy(s.data(), dsp_buf, s.size());
    return s;
}

// Columns `from` to `to` (exclusive) of screen row `row`, characters only.
std::string screen_text(int row, int from = 0, int to = SCREEN_COLS)
{
    std::string text;
    for (int col = from; col < to; ++col)
        text += static_cast<char>(char_at(col, row));
    return text;
}

// The text must not be longer than `width`: the difference is unsigned and would wrap to a huge
// count.
std::string padded(const std::string& text, size_t width)
{
    return text + std::string(width - text.size(), ' ');
}

// Fills the screen with a pattern so that drawing and restoring can be told apart.
void fill_screen_pattern()
{
    // Capital letters differ from the fill characters the tests use and from blanks, and
    // neighbours in a row or column differ too, so a shifted cell shows. Column 60 of row 5 gets
    // 65 % 26 = 13, 'N'.
    for (int row = 0; row < SCREEN_ROWS; ++row)
        for (int col = 0; col < SCREEN_COLS; ++col) {
            dsp_buf[(row * SCREEN_COLS + col) * 2] = static_cast<uint8_t>('A' + (row + col) % 26);
            dsp_buf[(row * SCREEN_COLS + col) * 2 + 1] = 0x07;
        }
}

// The window list, the screen cells and TM_ERR are global, so each test starts with no window,
// grey blanks and no error.
class Windows : public testing::Test {
protected:
    void SetUp() override
    {
        presenter_use(PresenterMode::off, nullptr);
        // Windows go before the cells are blanked, because closing redraws the screen area they
        // covered.
        winCloseAll();
        for (int i = 0; i < SCREEN_ROWS * SCREEN_COLS; ++i) {
            dsp_buf[i * 2] = ' ';
            dsp_buf[i * 2 + 1] = 0x07;
        }
        TM_ERR = 0;
    }
    void TearDown() override { winCloseAll(); }

    // Rows 0 to 4: winOpen takes top, bottom, left and right, with bottom and right exclusive.
    static Window* open_heading()
    {
        return winOpen(0, 5, 0, 80, ' ', 0x1E, 0, 0x1E, 0, 0, nullptr);
    }
    static Window* open_body() { return winOpen(5, 25, 0, 80, ' ', 0x0F, 0, 0x0F, 0, 0, nullptr); }
    // The frame leaves one interior row of 58 columns, screen row 11 and columns 11 to 68; shadow
    // type 2 falls to the lower right.
    static Window* open_popup()
    {
        return winOpen(10, 13, 10, 70, ' ', 0x4F, 3, 0x4E, 2, 0x00, nullptr);
    }
};

struct OpenCase {
    int top, bottom, left, right, border;
    bool opens;
};

// GoogleTest prints the parameter with this when a case fails; otherwise it would dump the raw
// bytes.
std::ostream& operator<<(std::ostream& os, const OpenCase& c)
{
    return os << "rows " << c.top << "-" << c.bottom << " cols " << c.left << "-" << c.right
              << " frame " << c.border;
}

class WindowOpening : public Windows, public testing::WithParamInterface<OpenCase> {};

TEST_P(WindowOpening, ChecksTheScreenBounds)
{
    const OpenCase& c = GetParam();
    // A stale code, so that the checks below prove winOpen sets TM_ERR on success as well as on
    // refusal.
    TM_ERR = 9;
    Window* w = winOpen(static_cast<int8_t>(c.top), static_cast<int8_t>(c.bottom),
                        static_cast<int8_t>(c.left), static_cast<int8_t>(c.right), ' ', 0x07,
                        static_cast<uint8_t>(c.border), 0x07, 0, 0, nullptr);
    if (c.opens) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(TM_ERR, 0);
        EXPECT_EQ(winLast, w);
        // A frame takes one cell on each side: rows 10-13 with a frame leave 13 - 10 - 2 = 1
        // interior row.
        const int frame = c.border ? 2 : 0;
        EXPECT_EQ(w->inner_width, c.right - c.left - frame);
        EXPECT_EQ(w->inner_height, c.bottom - c.top - frame);
        EXPECT_EQ(w->frame_skip, frame);
    } else {
        EXPECT_EQ(w, nullptr);
        EXPECT_EQ(TM_ERR, 1);
        EXPECT_EQ(winLast, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, WindowOpening,
    testing::Values(OpenCase{0, 5, 0, 80, 0, true},      // the heading: 5 rows, 80 columns
                    OpenCase{0, 25, 0, 80, 0, true},     // bottom 25 and right 80 accepted
                    OpenCase{0, 26, 0, 80, 0, false},    // bottom 26 refused
                    OpenCase{0, 25, 0, 81, 0, false},    // right 81 refused
                    OpenCase{-1, 5, 0, 80, 0, false},    // top below 0
                    OpenCase{0, 5, -1, 80, 0, false},    // left below 0
                    OpenCase{5, 5, 0, 80, 0, false},     // no rows
                    OpenCase{5, 0, 80, 0, 0, false},     // bottom and right before top and left
                    OpenCase{10, 12, 10, 70, 3, false},  // framed without an interior row
                    OpenCase{10, 13, 10, 13, 1, true},   // framed with one interior cell
                    OpenCase{24, 25, 79, 80, 0, true}));

TEST_F(Windows, StackLinksWindowsInOpeningOrder)
{
    Window* heading = open_heading();
    Window* body = open_body();
    EXPECT_EQ(winL, heading);
    EXPECT_EQ(winLast, body);
    EXPECT_EQ(heading->next, body);
    EXPECT_EQ(body->prev, heading);
    EXPECT_EQ(heading->prev, nullptr);

    // Closing takes the newest window, and the one below must lose its `next` link, or the list
    // would still lead to the closed window.
    winClose();
    EXPECT_EQ(winLast, heading);
    EXPECT_EQ(heading->next, nullptr);
    winClose();
    EXPECT_EQ(winL, nullptr);
    EXPECT_EQ(winLast, nullptr);

    Window* again = open_body();
    EXPECT_EQ(winL, again);
    EXPECT_EQ(winLast, again);
}

TEST_F(Windows, OpeningDrawsFillWithTheTextAttribute)
{
    fill_screen_pattern();
    open_heading();
    for (int row = 0; row < SCREEN_ROWS; ++row)
        for (int col = 0; col < SCREEN_COLS; ++col) {
            if (row < 5) {
                ASSERT_EQ(char_at(col, row), ' ');
                ASSERT_EQ(attr_at(col, row), 0x1E);
            } else {
                ASSERT_EQ(char_at(col, row), 'A' + (row + col) % 26);
            }
        }
}

struct FrameCase {
    int style;
    uint8_t horizontal, vertical, top_left, top_right, bottom_left, bottom_right;
};

std::ostream& operator<<(std::ostream& os, const FrameCase& c)
{
    return os << "style " << c.style;
}

class WindowFrames : public Windows, public testing::WithParamInterface<FrameCase> {};

TEST_P(WindowFrames, DrawsTheStyleCharactersInTheBorderAttribute)
{
    const FrameCase& f = GetParam();
    // Rows 2 to 5 and columns 10 to 15, so inside the frame there are 2 rows of 4 dots.
    Window* w =
        winOpen(2, 6, 10, 16, '.', 0x1F, static_cast<uint8_t>(f.style), 0x4E, 0, 0, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->border_style, f.style);
    const std::string h(4, static_cast<char>(f.horizontal));
    EXPECT_EQ(screen_text(2, 10, 16), std::string(1, f.top_left) + h + std::string(1, f.top_right));
    EXPECT_EQ(screen_text(5, 10, 16),
              std::string(1, f.bottom_left) + h + std::string(1, f.bottom_right));
    for (int row = 3; row <= 4; ++row) {
        EXPECT_EQ(screen_text(row, 10, 16),
                  std::string(1, f.vertical) + "...." + std::string(1, f.vertical));
        EXPECT_EQ(attr_at(10, row), 0x4E);
        EXPECT_EQ(attr_at(11, row), 0x1F);
        EXPECT_EQ(attr_at(15, row), 0x4E);
    }
    for (int col = 10; col < 16; ++col) {
        EXPECT_EQ(attr_at(col, 2), 0x4E);
        EXPECT_EQ(attr_at(col, 5), 0x4E);
    }
}

// Styles 3 and 4 mix the first two: 3 has the horizontal line of 2 and the vertical of 1, 4 the
// reverse, and both have corners of their own.
INSTANTIATE_TEST_SUITE_P(Styles, WindowFrames,
                         testing::Values(FrameCase{1, 0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9},
                                         FrameCase{2, 0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC},
                                         FrameCase{3, 0xCD, 0xB3, 0xD5, 0xB8, 0xD4, 0xBE},
                                         FrameCase{4, 0xC4, 0xBA, 0xD6, 0xB7, 0xD3, 0xBD}));

TEST_F(Windows, UnknownFrameStyleMeansNoFrame)
{
    Window* w = winOpen(2, 6, 10, 16, '.', 0x1F, 5, 0x4E, 0, 0, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->border_style, 0);
    EXPECT_EQ(w->inner_width, 6);
    EXPECT_EQ(screen_text(2, 10, 16), "......");
}

struct TitleCase {
    const char* what;
    int border;
    const char* title;
    std::string top_row;  // the window's top row, 10 columns
};

std::ostream& operator<<(std::ostream& os, const TitleCase& c)
{
    return os << c.what;
}

class WindowTitles : public Windows, public testing::WithParamInterface<TitleCase> {};

TEST_P(WindowTitles, DrawsOnlyFittingTitlesOnFramedWindows)
{
    const TitleCase& c = GetParam();
    winOpen(3, 6, 20, 30, '-', 0x07, static_cast<uint8_t>(c.border), 0x70, 0, 0, c.title);
    EXPECT_EQ(screen_text(3, 20, 30), c.top_row) << c.what;
}

const std::string H8(8, '\xC4');
// A title starts at half the space left over: (10 - 3) / 2 = 3 for "abc". Nine characters start at
// 0 and cover the left corner; ten are not drawn at all. The literals are split because a, b and c
// would otherwise be read as digits of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Titles, WindowTitles,
    testing::Values(TitleCase{"centred", 1, "abc",
                              "\xDA\xC4\xC4"
                              "abc"
                              "\xC4\xC4\xC4\xBF"},
                    TitleCase{"one shorter than the width", 1, "123456789", "123456789\xBF"},
                    TitleCase{"as long as the width", 1, "1234567890", "\xDA" + H8 + "\xBF"},
                    TitleCase{"empty", 1, "", "\xDA" + H8 + "\xBF"},
                    TitleCase{"none", 1, nullptr, "\xDA" + H8 + "\xBF"},
                    TitleCase{"no frame", 0, "abc", "----------"}));

TEST_F(Windows, TitleUsesTheBorderAttribute)
{
    winOpen(3, 6, 20, 30, ' ', 0x07, 2, 0x70, 0, 0, "ab");
    EXPECT_EQ(screen_text(3, 24, 26), "ab");
    EXPECT_EQ(attr_at(24, 3), 0x70);
    EXPECT_EQ(attr_at(25, 3), 0x70);
}

// `accepted` is the shadow type the window ends up with, 0 when the shadow does not fit or the
// type is unknown; the window opens either way.
struct ShadowCase {
    int type, top, bottom, left, right;
    int accepted;
};

std::ostream& operator<<(std::ostream& os, const ShadowCase& c)
{
    return os << "type " << c.type << " on rows " << c.top << "-" << c.bottom << " cols " << c.left
              << "-" << c.right;
}

class WindowShadows : public Windows, public testing::WithParamInterface<ShadowCase> {};

// The shadow is the rectangle moved by one row and two columns, minus the window; only the
// attribute of its cells changes.
TEST_P(WindowShadows, AcceptsAndPaintsPerType)
{
    const ShadowCase& c = GetParam();
    fill_screen_pattern();
    const Screen before = screen_copy();
    Window* w = winOpen(static_cast<int8_t>(c.top), static_cast<int8_t>(c.bottom),
                        static_cast<int8_t>(c.left), static_cast<int8_t>(c.right), ' ', 0x4F, 0,
                        0x4F, static_cast<uint8_t>(c.type), 0x08, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->shadow_type, c.accepted);
    // Types 1 and 2 fall below, 3 and 4 above; odd types go left, even ones right. For a refused
    // shadow the offsets have no effect, as in_shadow is then false.
    const int drow = c.accepted <= 2 ? 1 : -1, dcol = c.accepted % 2 ? -2 : 2;
    for (int row = 0; row < SCREEN_ROWS; ++row)
        for (int col = 0; col < SCREEN_COLS; ++col) {
            const int i = (row * SCREEN_COLS + col) * 2;
            const bool in_window = row >= c.top && row < c.bottom && col >= c.left && col < c.right;
            // For type 2 on rows 10-13 and columns 10-70 this leaves columns 70 and 71 of rows 11
            // and 12, and columns 12 to 71 of row 13.
            const bool in_shadow = c.accepted && !in_window && row >= c.top + drow &&
                                   row < c.bottom + drow && col >= c.left + dcol &&
                                   col < c.right + dcol;
            if (in_window)
                continue;
            ASSERT_EQ(dsp_buf[i], before[i]) << col << "," << row;
            ASSERT_EQ(dsp_buf[i + 1], in_shadow ? 0x08 : 0x07) << col << "," << row;
        }
}

// A shadow must lie wholly on the screen. Type 1 with left 2 reaches column 0 and is kept, with
// left 1 it is dropped; type 2 with right 78 ends at 80 and is kept, with 79 it is dropped. Bottom
// 25 leaves no row below and top 0 none above.
INSTANTIATE_TEST_SUITE_P(
    Types, WindowShadows,
    testing::Values(ShadowCase{1, 10, 13, 10, 70, 1}, ShadowCase{2, 10, 13, 10, 70, 2},
                    ShadowCase{3, 10, 13, 10, 70, 3}, ShadowCase{4, 10, 13, 10, 70, 4},
                    ShadowCase{1, 10, 13, 2, 70, 1}, ShadowCase{1, 10, 13, 1, 70, 0},
                    ShadowCase{1, 10, 25, 10, 70, 0}, ShadowCase{2, 10, 13, 10, 78, 2},
                    ShadowCase{2, 10, 13, 10, 79, 0}, ShadowCase{2, 10, 13, 10, 80, 0},
                    ShadowCase{2, 10, 25, 10, 70, 0}, ShadowCase{3, 0, 13, 10, 70, 0},
                    ShadowCase{3, 1, 13, 2, 70, 3}, ShadowCase{4, 0, 13, 10, 70, 0},
                    ShadowCase{4, 1, 13, 10, 79, 0}, ShadowCase{5, 10, 13, 10, 70, 0}));

TEST_F(Windows, ExactlyEightyCharactersFillARowAndTheNextOneWraps)
{
    Window* body = open_body();
    // The wrap waits for the next character: cur_col rests at 80, one past the last column, so a
    // full row does not by itself cause an empty one or a scroll.
    winStrOut(std::string(80, 'x').c_str());
    EXPECT_EQ(body->cur_col, 80);
    EXPECT_EQ(body->cur_row, 0);
    EXPECT_EQ(screen_text(5), std::string(80, 'x'));
    EXPECT_EQ(screen_text(6), std::string(80, ' '));

    winStrOut("y");
    EXPECT_EQ(body->cur_col, 1);
    EXPECT_EQ(body->cur_row, 1);
    EXPECT_EQ(screen_text(6, 0, 2), "y ");
}

TEST_F(Windows, ControlCharactersMoveTheOutputPosition)
{
    struct Case {
        const char* text;
        std::string row;
        int col, line;
    };
    // Backspace moves without erasing and stops at column 0, so "ab\b\bZ" keeps the b. Carriage
    // return also leaves the old text. Tab has no special meaning and fills one cell. The last
    // case draws a spinner: four characters in the same cell, ending at column 0.
    const Case cases[] = {
        {"abc\rX", "Xbc", 1, 0}, {"ab\b\bZ", "Zb ", 1, 0}, {"\b\bq", "q  ", 1, 0},
        {"a\tb", "a\tb", 3, 0},  {"ab\ncd", "cd ", 2, 1},  {"|\b/\b-\b\\\b", "\\  ", 0, 0},
    };
    for (const Case& c : cases) {
        Window* w = winOpen(0, 5, 0, 40, ' ', 0x07, 0, 0x07, 0, 0, nullptr);
        winStrOut(c.text);
        EXPECT_EQ(screen_text(c.line, 0, 3), c.row) << c.text;
        EXPECT_EQ(w->cur_col, c.col) << c.text;
        EXPECT_EQ(w->cur_row, c.line) << c.text;
        winClose();
    }
}

TEST_F(Windows, NewlineOnTheLastRowScrollsAndBlanksWithTheTextAttribute)
{
    Window* w = winOpen(2, 5, 0, 10, '.', 0x1E, 0, 0x1E, 0, 0, nullptr);
    winTxt(0x2F);
    // The window has three rows, so the third newline scrolls: a is lost, b and c move up, and d
    // lands on the freed row.
    winPrintf("a\nb\nc\nd");
    EXPECT_EQ(screen_text(2, 0, 10), "b.........");  // moved rows keep their fill
    EXPECT_EQ(screen_text(3, 0, 10), "c.........");
    EXPECT_EQ(screen_text(4, 0, 10), padded("d", 10));
    EXPECT_EQ(w->cur_row, 2);
    EXPECT_EQ(attr_at(5, 4), 0x2F);  // the freed row: spaces in text_attr, not fill_char
    EXPECT_EQ(screen_text(5, 0, 10), std::string(10, ' '));  // nothing below the window
}

TEST_F(Windows, WrapOnTheLastRowScrolls)
{
    winOpen(0, 2, 0, 4, ' ', 0x07, 0, 0x07, 0, 0, nullptr);
    // Two rows of four hold 8 characters; the i needs a third row, so abcd scrolls away and ij
    // follows efgh.
    winStrOut("abcdefghij");
    EXPECT_EQ(screen_text(0, 0, 4), "efgh");
    EXPECT_EQ(screen_text(1, 0, 4), "ij  ");
}

TEST_F(Windows, OneRowWindowIsBlankAfterATextEndingInNewline)
{
    Window* popup = open_popup();
    // With one interior row the final newline scrolls the text away at once; a message that is to
    // stay visible must not end in one.
    winStrOut("Waiting for the busy flag\n");
    EXPECT_EQ(screen_text(11, 11, 69), std::string(58, ' '));
    EXPECT_EQ(attr_at(11, 11), 0x4F);
    EXPECT_EQ(char_at(10, 11), 0xB3);  // the frame stays
    EXPECT_EQ(char_at(69, 11), 0xB3);
    EXPECT_EQ(popup->cur_col, 0);
    EXPECT_EQ(popup->cur_row, 0);

    winStrOut("again");
    EXPECT_EQ(screen_text(11, 11, 16), "again");
}

TEST_F(Windows, ScrollingKeepsTheFrameAndTheShadow)
{
    Window* w = winOpen(5, 9, 10, 20, ' ', 0x1F, 1, 0x1E, 2, 0x08, nullptr);
    // The newlines after 2 and 3 both scroll the two interior rows, which leaves 3 on the upper
    // row and a blank one for the output position.
    winStrOut("1\n2\n3\n");
    EXPECT_EQ(screen_text(6, 10, 20),
              "\xB3"
              "3       \xB3");
    EXPECT_EQ(screen_text(7, 10, 20), "\xB3        \xB3");
    EXPECT_EQ(screen_text(8, 10, 20), "\xC0" + std::string(8, '\xC4') + "\xD9");
    EXPECT_EQ(attr_at(21, 7), 0x08);
    EXPECT_EQ(attr_at(15, 9), 0x08);
    EXPECT_EQ(w->cur_row, 1);
}

TEST_F(Windows, ClosingRestoresTheScreenAsItWasBeforeTheWindowOpened)
{
    winOpen(0, 25, 0, 80, 'c', 0x17, 0, 0x17, 0, 0, nullptr);
    winOpen(2, 8, 4, 30, 'a', 0x2F, 1, 0x2E, 2, 0x08,
            nullptr);  // shadow falls on the bottom window
    const Screen before = screen_copy();
    winOpen(5, 12, 20, 50, 'b', 0x4F, 2, 0x4E, 2, 0x00, "top");  // covers part of it and its shadow
    // Guards against a popup that drew nothing, with which the comparison after closing would pass
    // trivially.
    ASSERT_NE(screen_copy(), before);
    winClose();
    EXPECT_EQ(screen_copy(), before);
    // The middle window ends at column 29 and its shadow takes columns 30 and 31, so closing must
    // repaint shadows as well as windows.
    EXPECT_EQ(char_at(30, 5), 'c');   // bottom window's character ...
    EXPECT_EQ(attr_at(30, 5), 0x08);  // ... under the middle window's shadow
}

TEST_F(Windows, CellsOfNoWindowBecomeGreySpacesAfterClosing)
{
    fill_screen_pattern();
    winOpen(2, 8, 4, 30, 'a', 0x2F, 0, 0x2F, 2, 0x08, nullptr);
    winOpen(5, 12, 20, 50, 'b', 0x4F, 0, 0x4F, 0, 0, nullptr);
    winClose();
    // The shadow of the remaining window lies on no window: it is not kept.
    EXPECT_EQ(char_at(30, 5), ' ');
    EXPECT_EQ(attr_at(30, 5), 0x07);
    // Here the closed window had covered the remaining one, whose own cell comes back.
    EXPECT_EQ(char_at(20, 7), 'a');
    EXPECT_EQ(attr_at(20, 7), 0x2F);
    EXPECT_EQ(char_at(60, 5), 'A' + (5 + 60) % 26);  // outside the closed window: untouched

    winCloseAll();
    // The area is the rectangle around window and shadow. It takes in cells that are in neither,
    // such as column 30 of row 2, and these are blanked too.
    for (int row = 2; row < 9; ++row)
        for (int col = 4; col < 32; ++col) {
            ASSERT_EQ(char_at(col, row), ' ');
            ASSERT_EQ(attr_at(col, row), 0x07);
        }
}

TEST_F(Windows, ClearFillsTheInteriorAndHomesThePosition)
{
    Window* w = winOpen(3, 8, 5, 25, '.', 0x1E, 1, 0x4E, 0, 0, nullptr);
    winStrOut("text\nmore");
    // Clearing uses the fill character given at opening but the current text attribute, hence 0x2A
    // rather than 0x1E.
    winTxt(0x2A);
    winClear();
    for (int row = 4; row < 7; ++row) {
        EXPECT_EQ(screen_text(row, 6, 24), std::string(18, '.'));
        EXPECT_EQ(attr_at(6, row), 0x2A);
    }
    EXPECT_EQ(char_at(5, 4), 0xB3);
    EXPECT_EQ(w->cur_col, 0);
    EXPECT_EQ(w->cur_row, 0);
}

TEST_F(Windows, PutStrWritesWithoutWrappingAndKeepsControlBytes)
{
    Window* w = winOpen(0, 5, 0, 10, ' ', 0x07, 0, 0x07, 0, 0, nullptr);
    TM_ERR = 9;
    // Four columns remain from column 6, so of the seven characters a, newline, 0x01 and one z are
    // stored and three z are cut. Newline is stored as a cell, not acted on.
    EXPECT_EQ(winPutStr(6, 2, 0x70, "a\n\x01zzzz"), 1);
    EXPECT_EQ(TM_ERR, 0);
    EXPECT_EQ(screen_text(2, 6, 10), "a\n\x01z");
    EXPECT_EQ(attr_at(7, 2), 0x70);
    EXPECT_EQ(screen_text(3, 0, 10), std::string(10, ' '));
    EXPECT_EQ(w->cur_col, 10);
    EXPECT_EQ(w->cur_row, 2);
    EXPECT_EQ(w->cells[(2 * 10 + 8) * 2], 0x01);  // the window's own cells too

    // The output engine goes on from there: the row is full, so it wraps.
    winStrOut("b");
    EXPECT_EQ(char_at(0, 3), 'b');
}

TEST_F(Windows, PutStrWithoutWindowFails)
{
    TM_ERR = 0;
    EXPECT_EQ(winPutStr(0, 0, 0x07, "x"), 0);
    EXPECT_EQ(TM_ERR, 4);
    EXPECT_EQ(char_at(0, 0), ' ');
}

TEST_F(Windows, PutStrfPositionsAndUsesItsAttribute)
{
    Window* w = winOpen(10, 14, 10, 70, ' ', 0x4F, 3, 0x4E, 0, 0, nullptr);
    // The interior is 58 columns wide, so ab- fills columns 55 to 57 and 42 wraps. The attribute
    // holds for this call alone; text_attr stays 0x4F.
    winPutStrf(55, 0, 0x1E, "%s-%d", "ab", 42);
    EXPECT_EQ(screen_text(11, 66, 69), "ab-");
    EXPECT_EQ(attr_at(66, 11), 0x1E);
    EXPECT_EQ(screen_text(12, 11, 13), "42");  // wrapped at the 58th column
    EXPECT_EQ(attr_at(11, 12), 0x1E);
    EXPECT_EQ(w->cur_col, 2);
    EXPECT_EQ(w->cur_row, 1);
    EXPECT_EQ(w->text_attr, 0x4F);
}

TEST_F(Windows, FormattedOutputIsCutToItsBuffer)
{
    winOpen(0, 25, 0, 80, ' ', 0x07, 0, 0x07, 0, 0, nullptr);
    // The text is cut to 1023 characters, 12 full rows and 63 columns, which fits in the window.
    // Without a scroll the position still counts the characters written.
    winPrintf("%s", std::string(1500, 'p').c_str());
    EXPECT_EQ(winLast->cur_row * 80 + winLast->cur_col, 1023);
    winPutStrf(0, 20, 0x07, "%s", std::string(300, 'q').c_str());
    EXPECT_EQ((winLast->cur_row - 20) * 80 + winLast->cur_col, 255);
}

TEST_F(Windows, SetCursorChecksItsBounds)
{
    Window* w = open_body();
    TM_ERR = 0;
    // The limits are those of the screen, not of the window: the body has 20 rows, yet row 25 is
    // accepted below. A refused call leaves the position alone.
    EXPECT_EQ(winSetCursor(81, 0), 0);
    EXPECT_EQ(TM_ERR, 1);
    TM_ERR = 0;
    EXPECT_EQ(winSetCursor(0, 26), 0);
    EXPECT_EQ(TM_ERR, 1);
    EXPECT_EQ(w->cur_col, 0);

    TM_ERR = 0;
    EXPECT_EQ(winSetCursor(80, 25), 1);
    EXPECT_EQ(TM_ERR, 0);
    EXPECT_EQ(w->cur_col, 80);
    EXPECT_EQ(w->cur_row, 25);
}

// A position outside the interior, which winSetCursor accepts, never writes outside the window.
TEST_F(Windows, OutputFromOutsideTheInteriorStaysInTheWindow)
{
    fill_screen_pattern();
    winOpen(0, 5, 0, 40, ' ', 0x07, 0, 0x07, 0, 0, nullptr);
    // Column 80 is past the 40-column window, so the next character wraps to column 0, and the row
    // is held at the last one, 4.
    winSetCursor(80, 25);
    winStrOut("x");
    EXPECT_EQ(char_at(0, 4), 'x');
    for (int row = 0; row < SCREEN_ROWS; ++row)
        for (int col = 0; col < SCREEN_COLS; ++col) {
            if (row >= 5 || col >= 40) {
                ASSERT_EQ(char_at(col, row), 'A' + (row + col) % 26) << col << "," << row;
            }
        }
}

TEST_F(Windows, TextWithoutWindowGoesToStandardOutputAsGiven)
{
    char* buffer = nullptr;
    size_t size = 0;
    // Takes the place of standard output for text printed with no window open. `buffer` and `size`
    // are valid once the stream is closed, and the buffer is then ours to free.
    FILE* sink = open_memstream(&buffer, &size);
    presenter_use(PresenterMode::off, sink);
    winPrintf("\nError - %s\n\n", "No system addresses defined");
    winStrOut("\x01raw");
    fclose(sink);
    // The presenter must not keep a pointer to the closed stream.
    presenter_use(PresenterMode::off, nullptr);
    EXPECT_EQ(std::string(buffer, size), "\nError - No system addresses defined\n\n\x01raw");
    free(buffer);
    EXPECT_EQ(screen_text(1), std::string(80, ' '));
}

TEST_F(Windows, OperationsWithoutWindowDoNothing)
{
    const Screen before = screen_copy();
    winClose();
    winClear();
    winTxt(0x1F);
    winScrollUp();
    EXPECT_EQ(screen_copy(), before);
}

}  // namespace
