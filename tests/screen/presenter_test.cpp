// The presenter: the plain transcript of completed rows, the terminal view's drawing of changed
// cells, and the code page 437 glyphs both use.
#include "screen/presenter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "screen/cp437.h"
#include "screen/presenter_terminal.h"
#include "screen/window_output.h"
#include "screen/window_stack.h"
#include "version.h"

namespace {

// The glyph takes three bytes in UTF-8, so the fill constructor of std::string cannot repeat it
// and it is appended 80 times.
const std::string RULE = [] {
    std::string r;
    for (int i = 0; i < 80; ++i)
        r += "\u2500";
    return r;
}();

// Captures what the presenter writes, in a fresh state with no window and a blank screen.
class Presenter : public testing::Test {
protected:
    // Must run before anything is opened or taken: the windows, the screen array and the presenter
    // are global and would otherwise carry over from the previous test.
    void use(PresenterMode mode)
    {
        winCloseAll();
        for (int i = 0; i < SCREEN_ROWS * SCREEN_COLS; ++i) {
            dsp_buf[i * 2] = ' ';
            dsp_buf[i * 2 + 1] = 0x07;
        }
        // The stream owns the growth of the buffer: buffer_ and size_ are valid only after a flush
        // or close, and the buffer may move when more is written.
        sink_ = open_memstream(&buffer_, &size_);
        presenter_use(mode, sink_);
    }
    void TearDown() override
    {
        // The presenter is detached first, so that closing the windows writes nothing to the sink
        // and no pointer to the closed stream stays behind.
        presenter_use(PresenterMode::off, nullptr);
        winCloseAll();
        if (sink_)
            fclose(sink_);
        // Only after fclose, which still updates the buffer; the memory then belongs to the
        // caller.
        free(buffer_);
    }
    // Everything written since the last call.
    std::string taken()
    {
        // Brings buffer_ and size_ up to date before they are read. read_ is an offset, not a
        // pointer, so it survives a move of the buffer.
        fflush(sink_);
        std::string out(buffer_ + read_, size_ - read_);
        read_ = size_;
        return out;
    }

    // Fills the five rows above the body. With a title such as "Help\n" the rows are banner,
    // title, an empty row and the rule.
    static void open_heading(const char* title)
    {
        winOpen(0, 5, 0, 80, ' ', 0x1E, 0, 0x1E, 0, 0, nullptr);
        winPrintf("%s\n", "Fendo v" FENDO_VERSION " - FidoNet file echo processor - 1992-95");
        winPrintf("%s", title);
        // The 80 characters fill the row exactly and no newline follows, so the cursor has not
        // left the row and the transcript still holds it back.
        winPrintf("\n%s", std::string(80, '\xC4').c_str());
    }
    static void open_body() { winOpen(5, 25, 0, 80, ' ', 0x0F, 0, 0x0F, 0, 0, nullptr); }

private:
    FILE* sink_ = nullptr;
    char* buffer_ = nullptr;
    size_t size_ = 0;
    size_t read_ = 0;
};

class Transcript : public Presenter {
protected:
    void SetUp() override { use(PresenterMode::transcript); }
};

TEST_F(Transcript, ShowsTheRunModeLayoutLineByLine)
{
    open_heading("Help\n");
    EXPECT_EQ(taken(),
              "Fendo v" FENDO_VERSION " - FidoNet file echo processor - 1992-95\nHelp\n\n");
    open_body();  // the rule was never completed: it shows when the body covers the heading
    EXPECT_EQ(taken(), RULE + "\n");
    winPrintf("\n  Command line parameters :\n\n");
    winPrintf("    /NOMGR : Deactivate FenMan\n");
    // The body's cursor stands on an empty row by now, and the exit step adds no line for it.
    presenter_finish();
    EXPECT_EQ(taken(), "\n  Command line parameters :\n\n    /NOMGR : Deactivate FenMan\n");
}

// A row is printed when the cursor leaves it, not when it is full: 80 characters print nothing
// until the exit step, and the 81st wraps and releases them. A newline after exactly 80 characters
// gives one line, not an additional empty one. A carriage return only moves the cursor, so "ab"
// over "12345" leaves "ab345".
TEST_F(Transcript, PrintsARowOnceWhenItIsLeft)
{
    struct Case {
        const char* what;
        std::string text;
        std::string lines;  // printed before the exit step
        std::string at_exit;
    };
    const Case cases[] = {
        {"trailing blanks removed", "abc   \n", "abc\n", ""},
        {"an empty row completed", "\n\n", "\n\n", ""},
        {"a row filled exactly", std::string(80, 'x'), "", std::string(80, 'x') + "\n"},
        {"filled, then newline", std::string(80, 'x') + "\n", std::string(80, 'x') + "\n", ""},
        {"the 81st character wraps", std::string(81, 'x'), std::string(80, 'x') + "\n", "x\n"},
        {"last line without newline", "one\ntwo", "one\n", "two\n"},
        {"carriage return rewrites", "12345\rab\n", "ab345\n", ""},
        {"blank pending row", "x\n   ", "x\n", ""},
        {"glyphs as UTF-8", "\x01\xC4\xB0 \x00", "", "\u263A\u2500\u2591\n"},
        {"the glyphs next to ASCII", "a\x1F\x7E\x7F", "", "a\u25BC~\u2302\n"},
    };
    for (const Case& c : cases) {
        // Each case gets a window of its own, so no text or pending row of the case before it can
        // leak into the output.
        open_body();
        winStrOut(c.text.c_str());
        EXPECT_EQ(taken(), c.lines) << c.what;
        presenter_finish();
        EXPECT_EQ(taken(), c.at_exit) << c.what;
        winClose();
        EXPECT_EQ(taken(), "") << c.what;  // already printed at exit
    }
}

// Each frame is one character and a backspace, so the cursor never leaves the row and 400 frames
// print nothing. The "o" of "ok" then overwrites the last frame, and only the finished line is
// seen.
TEST_F(Transcript, SpinnerPrintsNoFrames)
{
    open_body();
    winPrintf("  Checking CRC ");
    const char spin[] = "|/-\\";
    for (int i = 0; i < 400; ++i)
        winPrintf("%c\x08", spin[i % 4]);
    EXPECT_EQ(taken(), "");
    winPrintf("ok\n");
    EXPECT_EQ(taken(), "  Checking CRC ok\n");
}

// Covering, closing, clearing or scrolling would hide or destroy a row the cursor has not left
// yet, so each step has to release it first. The row must then count as shown: neither the exit
// step nor closing the remaining windows may print it again.
TEST_F(Transcript, PendingRowShowsWhenItsWindowIsCoveredClosedOrCleared)
{
    struct Case {
        const char* what;
        // A plain function pointer; the lambdas in the table capture nothing and so convert to it.
        void (*step)();
    };
    const Case cases[] = {
        {"covered", [] { winOpen(10, 13, 10, 70, ' ', 0x4F, 3, 0x4E, 2, 0, nullptr); }},
        {"closed", [] { winClose(); }},
        {"cleared", [] { winClear(); }},
        {"scrolled", [] { winScrollUp(); }},
    };
    for (const Case& c : cases) {
        open_body();
        winPrintf("done\n  Waiting");
        EXPECT_EQ(taken(), "done\n") << c.what;
        c.step();
        EXPECT_EQ(taken(), "  Waiting\n") << c.what;
        presenter_finish();
        EXPECT_EQ(taken(), "") << c.what;
        winCloseAll();
        EXPECT_EQ(taken(), "") << c.what;
    }
}

TEST_F(Transcript, RowShownWhenCoveredIsNotPrintedAgainWhenCompleted)
{
    open_heading("Maintenance\n");
    open_body();
    // Discards the heading and the rule, so that the checks below see only what comes after the
    // body is closed.
    taken();
    winClose();
    winPrintf("\n");  // completes the rule row of the heading, shown already
    EXPECT_EQ(taken(), "");
    winPrintf("next\n");
    EXPECT_EQ(taken(), "next\n");
}

TEST_F(Transcript, RowWrittenAgainAfterBeingShownIsPrintedInFull)
{
    open_body();
    winPrintf("  Waiting");
    winOpen(10, 13, 10, 70, ' ', 0x4F, 3, 0x4E, 2, 0, nullptr);
    EXPECT_EQ(taken(), "  Waiting\n");
    winClose();
    // New text makes a row that was already shown pending again. The whole row is printed, not
    // just the addition, so "Waiting" stands in the transcript twice.
    winPrintf(" done\n");
    EXPECT_EQ(taken(), "  Waiting done\n");
}

TEST_F(Transcript, ScrollingWindowPrintsEveryLine)
{
    // Two rows of ten columns, so that five lines have to scroll; a row that moves up or out must
    // be printed once and only once.
    winOpen(0, 2, 0, 10, ' ', 0x07, 0, 0x07, 0, 0, nullptr);
    winPrintf("1\n2\n3\n4\n5\n");
    EXPECT_EQ(taken(), "1\n2\n3\n4\n5\n");
    // 25 characters in ten columns: two full rows are released by wrapping, and the last five
    // characters wait for the exit step.
    winPrintf("abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(taken(), "abcdefghij\nklmnopqrst\n");
    presenter_finish();
    EXPECT_EQ(taken(), "uvwxy\n");
}

// Text placed by position has no newline to complete a row, so a row is released when another one
// is written. Rewriting the same row, as when the typed text replaces the shades, keeps it pending
// and only the final state is printed.
TEST_F(Transcript, FormFieldsShowWhenTheNextRowIsWritten)
{
    winOpen(5, 25, 0, 80, ' ', 0x07, 0, 0x0F, 0, 0, nullptr);
    winPutStrf(1, 1, 0x0F, "Area       :");
    winPutStr(18, 1, 0x0F, "\xB1\xB1\xB1");
    winPutStr(18, 1, 0x0F, "ABC");
    EXPECT_EQ(taken(), "");
    // Releases row 1: the label in columns 1 to 12, five blanks, then the field from column 18.
    // The untouched row 0 gives no empty line.
    winPutStrf(1, 2, 0x0F, "File       :");
    EXPECT_EQ(taken(), " Area       :     ABC\n");
    presenter_finish();
    EXPECT_EQ(taken(), " File       :\n");
}

// Neither the frame nor the window's place on the screen gets into the transcript: the text starts
// at the beginning of its line although the window starts at column 10.
TEST_F(Transcript, FramedWindowPrintsItsInteriorOnly)
{
    winOpen(10, 13, 10, 70, ' ', 0x4F, 3, 0x4E, 2, 0, nullptr);
    winPrintf("Waiting for busy flag\n");
    EXPECT_EQ(taken(), "Waiting for busy flag\n");
}

// With no window there is no row to wait for, so the text goes out at once. The question keeps its
// trailing blank and appears without a line end.
TEST_F(Transcript, TextWithoutWindowIsWrittenAsGiven)
{
    winPrintf("Configuration files appear to be for wrong version.\n");
    winPrintf("Continue? (y/N) : ");
    EXPECT_EQ(taken(), "Configuration files appear to be for wrong version.\nContinue? (y/N) : ");
}

// What vsnprintf makes of `format` into `size` bytes.
__attribute__((format(printf, 2, 3))) std::string formatted(std::size_t size, const char* format,
                                                            ...)
{
    // The size includes the closing NUL, so at most size - 1 characters come back. It must not be
    // 0, since the result is read up to that NUL.
    std::vector<char> out(size);
    va_list args;
    va_start(args, format);
    vsnprintf(out.data(), size, format, args);
    va_end(args);
    return out.data();
}

// Runs without a window, so the formatted text arrives unchanged by rows, wrapping or trimming.
// The cases around the buffer's end check that text is cut where vsnprintf with 1024 bytes cuts
// it.
TEST_F(Transcript, FormattedTextIsWhatPrintfMakes)
{
    const std::string many(2000, 'q');
    const std::string half(1000, 'a');
    const std::string rest(100, 'b');
    winPrintf("%s and %s%%\n", "one", "two");
    EXPECT_EQ(taken(), formatted(1024, "%s and %s%%\n", "one", "two"));
    winPrintf("100%% sure\n");
    EXPECT_EQ(taken(), "100% sure\n");
    winPrintf("%5s|%-3s|%.1s\n", "a", "b", "cd");
    EXPECT_EQ(taken(), "    a|b  |c\n");
    winPrintf("%c%lX %s\n", 'x', 0xABCUL, "z");
    EXPECT_EQ(taken(), "xABC z\n");
    winPrintf("%s", many.c_str());
    EXPECT_EQ(taken(), many.substr(0, 1023)) << "cut to the buffer";
    // 1000 and 100 characters: all of the first and 23 of the second fit into the 1023.
    winPrintf("%s%s", half.c_str(), rest.c_str());
    EXPECT_EQ(taken(), formatted(1024, "%s%s", half.c_str(), rest.c_str()));
    // The cut falls into the second string, after 1000 characters, one percent sign and 22 more.
    winPrintf("%s%%%s", half.c_str(), half.c_str());
    EXPECT_EQ(taken(), formatted(1024, "%s%%%s", half.c_str(), half.c_str()));
    winPrintf("%s%d", half.c_str(), 42);
    EXPECT_EQ(taken(), half + "42");
    winPutStrf(0, 0, 0x07, "%s", many.c_str());
    EXPECT_EQ(taken(), many.substr(0, 255)) << "cut to the smaller buffer";
    winPutStrf(0, 0, 0x07, "<%s>", "");
    EXPECT_EQ(taken(), "<>");
}

// A small VT interpreter: applies what the terminal view writes to an 80 x 25 grid of
// (UTF-8 glyph, SGR colours) so that the result can be compared with the screen array.
class VtScreen {
public:
    struct Cell {
        // A cell that was never drawn keeps this mark and so does not pass for a blank.
        std::string glyph = "?";
        std::string colours;
    };

    // A fatal assertion ends only this function, not the test that called it; the grid then stays
    // as far as it was drawn.
    void apply(const std::string& out)
    {
        size_t i = 0;
        while (i < out.size()) {
            if (out[i] == '\x1b') {
                ASSERT_EQ(out[i + 1], '[');
                size_t end = i + 2;
                // The parameters of a control sequence run up to its final byte, which lies
                // between 40h and 7Eh.
                while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E))
                    ++end;
                ASSERT_LT(end, out.size());
                command(out.substr(i + 2, end - i - 2), out[end]);
                i = end + 1;
                continue;
            }
            // The lead byte gives the length of the UTF-8 glyph. Three bytes are enough, as the
            // characters of code page 437 need no more.
            size_t len = 1;
            const unsigned char b = static_cast<unsigned char>(out[i]);
            if (b >= 0xE0)
                len = 3;
            else if (b >= 0xC0)
                len = 2;
            // Fails if a glyph comes before the first cursor position, as row_ starts at -1.
            // Columns do not wrap here either, so the drawing has to position the cursor itself
            // for each row.
            ASSERT_GE(row_, 0);
            ASSERT_LT(col_, SCREEN_COLS);
            cells_[row_][col_] = {out.substr(i, len), colours_};
            ++col_;
            i += len;
        }
    }
    const Cell& at(int col, int row) const { return cells_[row][col]; }
    int cursor_col() const { return col_; }
    int cursor_row() const { return row_; }

private:
    // Other final bytes, such as the h that shows the cursor, are accepted and change nothing in
    // the grid.
    void command(const std::string& params, char final)
    {
        if (final == 'H') {
            // Positions count from 1 and default to 1, so an H without parameters is the top left
            // corner.
            int r = 1, c = 1;
            if (!params.empty())
                sscanf(params.c_str(), "%d;%d", &r, &c);
            row_ = r - 1;
            col_ = c - 1;
        } else if (final == 'm') {
            // Replaces the colours instead of combining them, which is right only as long as each
            // colour sequence starts with the reset 0 and names both colours.
            colours_ = params;
        } else if (final == 'J') {
            // Any J clears the whole grid, whatever its parameter, and leaves the cursor where it
            // is.
            for (auto& row : cells_)
                for (auto& cell : row)
                    cell = {" ", colours_};
        }
    }

    std::array<std::array<Cell, SCREEN_COLS>, SCREEN_ROWS> cells_;
    std::string colours_;
    int row_ = -1, col_ = 0;
};

std::string sgr_of(uint8_t attr)
{
    // CGA has blue in bit 0 and red in bit 2, ANSI the other way round, so 1 and 4, and 3 and 6,
    // change places. For 1Eh the foreground 14 is bright with base 6, giving 90 + 3, and the
    // background 1 gives 40 + 4: "0;93;44".
    static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // Bit 7 is masked out of the background, so 9Ch has the background of 1Ch: 44.
    const int fg = attr & 0x0F, bg = (attr >> 4) & 7;
    return "0;" + std::to_string((fg & 8 ? 90 : 30) + ansi[fg & 7]) + ";" +
           std::to_string(40 + ansi[bg]);
}

class Terminal : public Presenter {
protected:
    void SetUp() override { use(PresenterMode::terminal); }

    // The interpreted terminal shows exactly the screen array.
    void expect_terminal_shows_screen()
    {
        for (int row = 0; row < SCREEN_ROWS; ++row)
            for (int col = 0; col < SCREEN_COLS; ++col) {
                // The screen array holds two bytes for each cell, row after row: the character,
                // then its attribute.
                const uint8_t* cell = dsp_buf + (row * SCREEN_COLS + col) * 2;
                std::string glyph;
                cp437_append_utf8(glyph, cell[0]);
                ASSERT_EQ(vt_.at(col, row).glyph, glyph) << col << "," << row;
                ASSERT_EQ(vt_.at(col, row).colours, sgr_of(cell[1])) << col << "," << row;
            }
    }
    // Feeds just the new output to the interpreter. The grid keeps its state between calls, as a
    // terminal does, so a change the presenter fails to draw remains visible as a difference.
    void draw()
    {
        presenter_flush();
        vt_.apply(taken());
    }

    VtScreen vt_;
};

TEST_F(Terminal, ColoursFollowTheCgaAttribute)
{
    struct Case {
        uint8_t attr;
        const char* sgr;
    };
    const Case cases[] = {{0x1E, "0;93;44"}, {0x0F, "0;97;40"}, {0x07, "0;37;40"},
                          {0x4E, "0;93;41"}, {0x4F, "0;97;41"}, {0x9C, "0;91;44"},
                          {0x70, "0;30;47"}, {0x23, "0;36;42"}, {0x65, "0;35;43"}};
    for (const Case& c : cases)
        EXPECT_EQ(sgr_of(c.attr), c.sgr);  // the test's own mapping is the reference ...
    open_body();
    int col = 0;
    // One column for each attribute on the body's first row, which is row 5 of the screen.
    for (const Case& c : cases)
        winPutStr(col++, 0, c.attr, "x");
    draw();
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)  // ... for what is drawn
        EXPECT_EQ(vt_.at(i, 5).colours, cases[i].sgr);
}

TEST_F(Terminal, FirstDrawClearsAndDrawsAllRowsWithGlyphs)
{
    open_heading("Help\n");
    open_body();
    // The tab is not expanded: like 01h it is stored as a character and drawn as its glyph, the
    // circle of 09h.
    winPrintf("\x01 tab\there \xB1\xDB\n");
    // The comma operator makes the flush happen before the output is taken.
    const std::string out = (presenter_flush(), taken());
    // Searching backwards from position 0 can only match at the start: reset the colours, go home,
    // clear the screen.
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
    EXPECT_NE(out.find("\u263A tab\u25CBhere \u2592\u2588"), std::string::npos);
    vt_.apply(out);
    expect_terminal_shows_screen();
    EXPECT_EQ(vt_.cursor_col(), 0);  // the hardware cursor: start of the body's second row
    EXPECT_EQ(vt_.cursor_row(), 6);
}

TEST_F(Terminal, UnchangedScreenDrawsOnlyTheCursor)
{
    open_body();
    winPrintf("abc");
    draw();
    // Announces a change although no cell differs. The flush compares the cells, finds nothing to
    // draw and only places the cursor: row 5, column 3 counted from 0 is 6;4.
    presenter_changed();
    presenter_flush();
    EXPECT_EQ(taken(), "\x1b[6;4H");
    presenter_flush();  // nothing pending: nothing at all
    EXPECT_EQ(taken(), "");
}

TEST_F(Terminal, OneChangedCellIsDrawnAlone)
{
    open_body();
    winPrintf("abc");
    draw();
    // Row 10 of the body is row 15 of the screen, hence 16;41 counted from 1. Writing by position
    // leaves the window's cursor alone, so the drawing has to return it to 6;4.
    winPutStr(40, 10, 0x1E, "Z");
    presenter_flush();
    EXPECT_EQ(taken(), "\x1b[16;41H\x1b[0;93;44mZ\x1b[6;4H");
}

TEST_F(Terminal, ManyChangesKeepTheTerminalEqualToTheScreen)
{
    open_heading("Processing TK*.TIC files\n");
    open_body();
    draw();
    // Thirty lines scroll the body of 20 rows, and every seventh one opens and closes a window
    // over it. Drawing both with and without that window checks that the cells under it come back.
    for (int i = 0; i < 30; ++i) {
        winPrintf("  line %d of the run\n", i);
        if (i % 7 == 0) {
            winOpen(10, 13, 10, 70, ' ', 0x4F, 3, 0x4E, 2, 0x00, nullptr);
            winPrintf("Waiting %d", i);
            draw();
            winClose();
        }
        draw();
    }
    winCloseAll();
    draw();
    expect_terminal_shows_screen();
}

TEST_F(Terminal, ExitLeavesTheScreenAndPutsTheCursorBelowIt)
{
    open_body();
    winPrintf("last");
    presenter_finish();
    const std::string out = taken();
    const std::string below = "\x1b[0m\x1b[25;1H\r\n";
    ASSERT_GE(out.size(), below.size());
    EXPECT_EQ(out.substr(out.size() - below.size()), below);
    // The closing sequence is cut off first: the interpreter knows no carriage return or line feed
    // and would store them as glyphs in the last row.
    vt_.apply(out.substr(0, out.size() - below.size()));
    expect_terminal_shows_screen();
}

// Text put on a blank screen for the cases of leave_screen_sequence.
struct Painted {
    int row, col;
    std::string text;
    uint8_t attr;
};

struct LeaveCase {
    const char* name;
    std::vector<Painted> painted;
    int terminal_rows;  // 0: not a terminal
    const char* expected;
};

void PrintTo(const LeaveCase& c, std::ostream* os)
{
    *os << c.name;
}

class LeaveScreen : public testing::TestWithParam<LeaveCase> {};

// On a terminal taller than the screen, or when the height is unknown, the cursor goes below all
// 25 rows. Otherwise a line feed could scroll the drawing away, so the cursor goes to the row
// after the last drawn one: text in row 14 gives row 16 counted from 1. Rows beyond a smaller
// terminal do not count.
TEST_P(LeaveScreen, CursorGoesOffTheDrawingWithoutScrollingIt)
{
    std::array<uint8_t, SCREEN_ROWS * SCREEN_COLS * 2> cells;
    for (size_t i = 0; i < cells.size(); i += 2) {
        cells[i] = ' ';
        cells[i + 1] = 0x07;
    }
    for (const Painted& p : GetParam().painted)
        for (size_t i = 0; i < p.text.size(); ++i) {
            // Text longer than the rest of its row runs on into the next one. Nothing checks the
            // end of the array, so the painted text has to fit.
            const size_t at = (p.row * SCREEN_COLS + p.col + i) * 2;
            cells[at] = static_cast<uint8_t>(p.text[i]);
            cells[at + 1] = p.attr;
        }
    EXPECT_EQ(leave_screen_sequence(cells.data(), GetParam().terminal_rows), GetParam().expected);
}

// Leaves no free cell after the text on the last row, so the cursor has to stay on column 80
// instead of going one further.
const std::string FULL_ROW(SCREEN_COLS, 'x');

INSTANTIATE_TEST_SUITE_P(
    Screens, LeaveScreen,
    testing::Values(
        LeaveCase{"NoTerminalBelowTheRows", {{24, 0, "last", 0x0F}}, 0, "\x1b[0m\x1b[25;1H\r\n"},
        LeaveCase{"TallerTerminalBelowTheRows", {{2, 0, "x", 0x0F}}, 30, "\x1b[0m\x1b[25;1H\r\n"},
        LeaveCase{"RowBelowTheText",
                  {{0, 0, "Fendo", 0x1E}, {14, 2, "Use FENDO", 0x0F}},
                  25,
                  "\x1b[0m\x1b[16;1H"},
        LeaveCase{"ColouredBlanksAreDrawn", {{20, 30, "  ", 0x1E}}, 25, "\x1b[0m\x1b[22;1H"},
        LeaveCase{"BlanksOnBlackAreNot",
                  {{3, 0, "x", 0x0F}, {20, 0, "   ", 0x0F}, {21, 0, "\xFF\x00", 0x07}},
                  25,
                  "\x1b[0m\x1b[5;1H"},
        LeaveCase{"NothingDrawn", {}, 25, "\x1b[0m\x1b[1;1H"},
        LeaveCase{"LastRowUsedAfterItsText",
                  {{0, 0, "top", 0x0F}, {24, 0, "abc", 0x0F}},
                  25,
                  "\x1b[0m\x1b[25;4H"},
        LeaveCase{"FullLastRowOnItsLastCell", {{24, 0, FULL_ROW, 0x0F}}, 25, "\x1b[0m\x1b[25;80H"},
        LeaveCase{"SmallerTerminalCountsItsRows",
                  {{5, 0, "x", 0x0F}, {23, 0, "hidden", 0x0F}},
                  20,
                  "\x1b[0m\x1b[7;1H"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Terminal, ExitWithoutAnyWindowWritesNothing)
{
    // Nothing was drawn, so there is no screen to leave and not even the cursor sequence may
    // appear.
    presenter_finish();
    EXPECT_EQ(taken(), "");
}

TEST_F(Terminal, TextWithoutWindowGoesBelowTheDrawnScreen)
{
    open_body();
    winPrintf("shown");
    winCloseAll();
    // The drawn screen is left first, with the same sequence as at exit, so that the message does
    // not overwrite it.
    winPrintf("Error\n");
    const std::string out = taken();
    const std::string tail = "\x1b[0m\x1b[25;1H\r\nError\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    presenter_finish();
    EXPECT_EQ(taken(), "");  // the text stays where it is

    open_body();  // the next draw starts afresh
    presenter_flush();
    EXPECT_EQ(taken().rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
}

TEST_F(Terminal, ShowCursorMakesItVisible)
{
    open_body();
    winSetCursor(3, 2);
    // Gets the first full drawing out of the way, so that the output below holds only the cursor's
    // changes.
    draw();
    showCursor();
    presenter_flush();
    // The cursor is made visible and then placed: column 3, row 2 of the body is row 7 of the
    // screen, or 8;4 counted from 1.
    EXPECT_EQ(taken(), "\x1b[?25h\x1b[8;4H");
}

// The codes below 20h stand for glyphs, not for control characters. The exception is 00h, which is
// shown as a blank.
TEST(Cp437, GlyphTable)
{
    struct Case {
        uint8_t c;
        uint32_t cp;
    };
    const Case cases[] = {{0x00, 0x20},   {0x01, 0x263A}, {0x08, 0x25D8}, {0x0A, 0x25D9},
                          {0x1F, 0x25BC}, {0x20, 0x20},   {'A', 'A'},     {0x7E, '~'},
                          {0x7F, 0x2302}, {0x80, 0xC7},   {0x9B, 0xA2},   {0x9E, 0x20A7},
                          {0xB0, 0x2591}, {0xB1, 0x2592}, {0xC4, 0x2500}, {0xCD, 0x2550},
                          {0xDA, 0x250C}, {0xE1, 0xDF},   {0xE3, 0x03C0}, {0xFE, 0x25A0},
                          {0xFF, 0xA0}};
    for (const Case& c : cases)
        EXPECT_EQ(cp437_code_point(c.c), c.cp) << int(c.c);
}

TEST(Cp437, Utf8EncodingAndReverseLookup)
{
    std::string s;
    // One character each of one, two and three UTF-8 bytes.
    for (uint8_t c : {uint8_t{'a'}, uint8_t{0x82}, uint8_t{0xC4}})
        cp437_append_utf8(s, c);
    EXPECT_EQ(s, "a\u00E9\u2500");
    // Every character from 20h up maps back to itself: the table has no duplicates.
    for (int c = 0x20; c < 0x100; ++c)
        EXPECT_EQ(cp437_from_code_point(cp437_code_point(static_cast<uint8_t>(c))), c) << c;
    // The result for an unknown code point is negative, so it cannot be mistaken for a character.
    EXPECT_EQ(cp437_from_code_point(0x20AC), -1);  // the euro sign is not in the code page
}

}  // namespace
