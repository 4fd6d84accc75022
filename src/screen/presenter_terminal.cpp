/*
 * Keeps a terminal in step with dsp_buf by comparing it with shown_, a copy of the cells last
 * sent. Changes set pending_ and are drawn at once or left for a later change or flush, so a burst
 * of updates costs few writes. A draw sends the differing cells and then places the cursor.
 * Leaving the screen, for plain text or at exit, invalidates the copy, and the next draw clears
 * the terminal and sends every cell. After each draw the sequence for leaving is handed to the
 * signal cleanup.
 */
#include "screen/presenter_terminal.h"

#include <algorithm>

#include "screen/cp437.h"
#include "screen/terminal.h"

namespace {

// CGA colour number (blue = 1, green = 2, red = 4) to ANSI colour number (red = 1, blue = 4).
constexpr int CGA_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// SGR sequence of a PC text attribute: foreground with its bright bit, background without
// the blink bit.
void append_colours(std::string& out, uint8_t attr)
{
    // Attribute 1Eh gives fg 14 and bg 1: 14 has the bright bit, so 90 + CGA_TO_ANSI[6] = 93, and
    // 40 + CGA_TO_ANSI[1] = 44, hence "0;93;44". The leading 0 drops whatever colours were set
    // before.
    const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    out += "\x1b[0;";
    out += std::to_string((fg & 8 ? 90 : 30) + CGA_TO_ANSI[fg & 7]);
    out += ';';
    out += std::to_string(40 + CGA_TO_ANSI[bg]);
    out += 'm';
}

void append_position(std::string& out, int col, int row)
{
    // Terminal positions count from 1 and row comes first: col 0, row 24 becomes "25;1H".
    out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(col + 1) + 'H';
}

// True when the cell shows something: a glyph other than a blank, or a coloured background.
bool cell_visible(const uint8_t* cell)
{
    const uint8_t ch = cell[0];
    // The foreground colour does not matter here, since a blank shows none of it; 70h masks the
    // three background bits.
    return (ch != ' ' && ch != 0x00 && ch != 0xFF) || (cell[1] & 0x70) != 0;
}

}  // namespace

std::string leave_screen_sequence(const uint8_t* cells, int terminal_rows)
{
    std::string out = "\x1b[0m";
    // With more than 25 rows, or an unknown number, the line feed from the 25th row reaches the
    // row below the drawing.
    if (terminal_rows <= 0 || terminal_rows > SCREEN_ROWS) {
        append_position(out, 0, SCREEN_ROWS - 1);
        out += "\r\n";
        return out;
    }
    // On the last row a line feed would scroll the top row away.
    int last_row = -1, last_col = -1;
    for (int row = 0; row < terminal_rows; ++row)
        for (int col = 0; col < SCREEN_COLS; ++col)
            if (cell_visible(cells + (row * SCREEN_COLS + col) * 2)) {
                last_row = row;
                last_col = col;
            }
    // With 25 rows and the last visible cell on row 20, the cursor goes to row 21. An empty screen
    // leaves last_row at -1 and so gives row 0.
    if (last_row + 1 < terminal_rows)
        append_position(out, 0, last_row + 1);
    else
        append_position(out, std::min(last_col + 1, SCREEN_COLS - 1), last_row);
    // A visible cell in column 79 would give column 80, so the cursor stays on column 79 instead.
    return out;
}

void TerminalView::reset(FILE* out)
{
    out_ = out;
    shown_valid_ = false;
    on_screen_ = false;
    pending_ = false;
    make_cursor_visible_ = false;
    cursor_col_ = cursor_row_ = 0;
    last_draw_ = {};
}

void TerminalView::changed()
{
    // Set before the time check, so that a change arriving too early stays recorded until the next
    // change or flush.
    pending_ = true;
    if (std::chrono::steady_clock::now() - last_draw_ >= DRAW_INTERVAL)
        draw();
}

void TerminalView::flush()
{
    if (pending_)
        draw();
}

void TerminalView::cursor(int col, int row)
{
    // Repeated calls with the same position cause no draw.
    if (col == cursor_col_ && row == cursor_row_)
        return;
    cursor_col_ = col;
    cursor_row_ = row;
    changed();
}

void TerminalView::show_cursor()
{
    make_cursor_visible_ = true;
    pending_ = true;
}

void TerminalView::text(const char* text, size_t length)
{
    // Pending cells must go out before the cursor leaves the screen, otherwise their last state
    // would never be seen above the text.
    flush();
    leave_screen();
    fwrite(text, 1, length, out_);
    fflush(out_);
}

void TerminalView::finish()
{
    flush();
    leave_screen();
    fflush(out_);
}

void TerminalView::leave_screen()
{
    if (!on_screen_)
        return;
    fputs(leave_sequence().c_str(), out_);
    on_screen_ = false;
    shown_valid_ = false;  // the terminal may scroll from here on
    terminal_screen_shown(nullptr);
}

std::string TerminalView::leave_sequence() const
{
    return leave_screen_sequence(dsp_buf, terminal_rows(out_));
}

void TerminalView::append_changed_cells(std::string& out)
{
    // No cell matches -1, so the first one sent always brings its own position and colours.
    int at_col = -1, at_row = -1, colours = -1;
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        for (int col = 0; col < SCREEN_COLS; ++col) {
            const int i = (row * SCREEN_COLS + col) * 2;
            const uint8_t ch = dsp_buf[i], attr = dsp_buf[i + 1];
            if (shown_valid_ && shown_[i] == ch && shown_[i + 1] == attr)
                continue;
            // Writing a cell moves the terminal's cursor one column on. If columns 3, 4 and 6
            // change, 3 and 6 need a position and 4 does not.
            if (row != at_row || col != at_col)
                append_position(out, col, row);
            if (attr != colours)
                append_colours(out, attr);
            cp437_append_utf8(out, ch);
            shown_[i] = ch;
            shown_[i + 1] = attr;
            colours = attr;
            at_row = row;
            at_col = col + 1;  // past the last column the terminal's position is not relied on
        }
    }
}

void TerminalView::draw()
{
    std::string out;
    // What the terminal displays is unknown here, so it is cleared, and append_changed_cells then
    // skips nothing.
    if (!shown_valid_)
        out += "\x1b[0m\x1b[H\x1b[2J";
    append_changed_cells(out);
    if (make_cursor_visible_)
        out += "\x1b[?25h";
    // Writing cells moved the cursor, so it is put back after them. The clamp matters because
    // winSetCursor accepts column 80 and row 25, one past the screen.
    append_position(out, std::clamp(cursor_col_, 0, SCREEN_COLS - 1),
                    std::clamp(cursor_row_, 0, SCREEN_ROWS - 1));
    fwrite(out.data(), 1, out.size(), out_);
    fflush(out_);
    shown_valid_ = true;
    on_screen_ = true;
    pending_ = false;
    make_cursor_visible_ = false;
    last_draw_ = std::chrono::steady_clock::now();
    // Computed anew for each draw, because the visible cells and the terminal's height may have
    // changed.
    terminal_screen_shown(leave_sequence().c_str());
}
