#include "screen/window_output.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "screen/presenter.h"
#include "screen/window_stack.h"

namespace {

// vsnprintf cuts longer results, so at most 1023 characters of one winPrintf call are printed.
constexpr int PRINTF_BUFFER = 1024;
constexpr int PUTSTRF_BUFFER = 256;

void print_without_window(const char* text)
{
    presenter_text(text, strlen(text));
}

// Where the output engine writes while it works through one text.
struct Pen {
    Window* w;
    int col;
    int row;
    bool touched;    // text was stored in the current row during this call
    uint8_t* cells;  // the first cell of the current row
};

// Leaves the current row as a newline does: shows it, moves to the next row (scrolling on
// the last one).
void leave_row(Pen& pen)
{
    winUpdateRow(pen.w, pen.row);
    // The row must be reported before any scrolling, because the transcript reads its text from
    // the window's cells.
    presenter_row_done(pen.w, pen.row);
    pen.touched = false;
    pen.col = 0;
    // After a scroll the pen stays on the last row, so row and cells keep their values.
    if (pen.row + 1 >= pen.w->inner_height)
        winScrollUp();
    else
        pen.cells = interior_cell(pen.w, 0, ++pen.row);
}

void store_char(Pen& pen, uint8_t ch, uint16_t attr)
{
    // The wrap waits for the next character. In a window 10 wide, ten characters leave col at 10
    // and the row still current; a newline then leaves it once, with no empty row after it, and an
    // eleventh character wraps.
    if (pen.col >= pen.w->inner_width)
        leave_row(pen);
    uint8_t* cell = pen.cells + pen.col * 2;
    cell[0] = ch;
    cell[1] = static_cast<uint8_t>(attr);
    // One report per row and call is enough, since the transcript looks at the cells only when it
    // prints.
    if (!pen.touched) {
        presenter_row_touched(pen.w, pen.row);
        pen.touched = true;
    }
    ++pen.col;
}

// Formats as vsnprintf does into `size` bytes (cut to fit, NUL-terminated) when the only
// conversions of `format` are "%s" of a string and "%%"; returns false (`out` then holds
// nothing of use) for any other format. Most texts of the screen are such formats, made here
// without the cost of the general formatter.
bool format_plain(char* out, std::size_t size, const char* format, va_list args)
{
    std::size_t used = 0;
    auto put = [&](const char* text, std::size_t n) {
        std::size_t fit = std::min(n, size - 1 - used);
        memcpy(out + used, text, fit);
        used += fit;
    };
    for (const char* p = format; *p;) {
        const char* conversion = strchr(p, '%');
        if (!conversion) {
            put(p, strlen(p));
            break;
        }
        put(p, static_cast<std::size_t>(conversion - p));
        if (conversion[1] == '%') {
            put("%", 1);
        } else if (conversion[1] == 's') {
            const char* text = va_arg(args, const char*);
            if (!text)
                return false;
            put(text, strlen(text));
        } else {
            return false;
        }
        p = conversion + 2;
    }
    out[used] = '\0';
    return true;
}

// vsnprintf of `format` into `size` bytes (at least 1), by format_plain where it can.
void format_text(char* out, std::size_t size, const char* format, va_list args)
{
    va_list plain_args;
    va_copy(plain_args, args);
    bool done = format_plain(out, size, format, plain_args);
    va_end(plain_args);
    if (!done)
        vsnprintf(out, size, format, args);
}

}  // namespace

void winOutEng(const char* text, int col, int row, uint16_t attr)
{
    Window* w = winLast;
    if (!w)
        return;
    // A position outside the interior (winSetCursor accepts up to 80, 25) is kept inside it.
    Pen pen{w, std::clamp(col, 0, static_cast<int>(w->inner_width)),
            std::clamp(row, 0, w->inner_height - 1), false, nullptr};
    pen.cells = interior_cell(w, 0, pen.row);
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '\n': leave_row(pen); break;
        case '\r': pen.col = 0; break;
        // Backspace only moves the pen, stopping at column 0; the character there stays until it
        // is overwritten.
        case '\b': pen.col = std::max(pen.col - 1, 0); break;
        default: store_char(pen, static_cast<uint8_t>(*p), attr);
        }
    }
    // Rows left on the way were already shown by leave_row, so only the current one remains.
    winUpdateRow(w, pen.row);
    w->cur_col = static_cast<uint8_t>(pen.col);
    w->cur_row = static_cast<uint8_t>(pen.row);
    winSetCursor(pen.col, pen.row);
}

void winStrOut(const char* text)
{
    if (!winLast) {
        print_without_window(text);
        return;
    }
    winOutEng(text, winLast->cur_col, winLast->cur_row, winLast->text_attr);
}

void winPrintf(const char* format, ...)
{
    char buffer[PRINTF_BUFFER];
    va_list args;
    va_start(args, format);
    format_text(buffer, sizeof buffer, format, args);
    va_end(args);
    winStrOut(buffer);
}

void winPutStrf(int col, int row, uint16_t attr, const char* format, ...)
{
    char buffer[PUTSTRF_BUFFER];
    va_list args;
    va_start(args, format);
    format_text(buffer, sizeof buffer, format, args);
    va_end(args);
    if (!winLast) {
        print_without_window(buffer);
        return;
    }
    winLast->cur_col = static_cast<uint8_t>(col);
    winLast->cur_row = static_cast<uint8_t>(row);
    winOutEng(buffer, col, row, attr);
}

int winPutStr(int col, int row, uint16_t attr, const char* text)
{
    Window* w = winLast;
    // Unlike winPutStrf, this prints nothing without a window and reports the error instead.
    if (!w) {
        TM_ERR = 4;
        return 0;
    }
    w->cur_col = static_cast<uint8_t>(col);
    w->cur_row = static_cast<uint8_t>(row);
    int at = col;
    if (col >= 0 && row >= 0 && row < w->inner_height) {
        // Text is clipped at the right edge and control characters are stored as glyphs: "abcdef"
        // at column 7 of a window 10 wide stores "abc" and ends with at = 10.
        for (const char* p = text; *p && at < w->inner_width; ++p, ++at) {
            uint8_t* own = interior_cell(w, at, row);
            own[0] = static_cast<uint8_t>(*p);
            own[1] = static_cast<uint8_t>(attr);
            memcpy(interior_screen_cell(w, at, row), own, 2);
        }
    }
    // at has moved only if a cell was stored, so empty text or a position outside the interior
    // reports nothing.
    if (at > col) {
        presenter_row_touched(w, row);
        presenter_changed();
    }
    w->cur_col = static_cast<uint8_t>(at);
    TM_ERR = 0;
    return 1;
}

int winSetCursor(int col, int row)
{
    // The limits themselves are allowed, as a full row leaves the cursor one past its last column.
    // The check is against the screen's size, not the window's.
    if (col < 0 || row < 0 || col > SCREEN_COLS || row > SCREEN_ROWS) {
        TM_ERR = 1;
        return 0;
    }
    if (Window* w = winLast) {
        w->cur_col = static_cast<uint8_t>(col);
        w->cur_row = static_cast<uint8_t>(row);
        const int frame = frame_width(w);
        // The presenter wants screen coordinates: with left 10 and a frame, interior column 0 is
        // screen column 11.
        presenter_cursor(w->left + frame + col, w->top + frame + row);
    }
    return 1;
}

void showCursor()
{
    presenter_show_cursor();
}

void winClear()
{
    Window* w = winLast;
    if (!w)
        return;
    // Must come before the cells are overwritten, as the pending row's text is printed from them.
    presenter_rows_moving(w);
    // The first row is filled cell by cell, the others are copies of it.
    uint8_t* first = interior_cell(w, 0, 0);
    for (int col = 0; col < w->inner_width; ++col)
        put_cell(first + col * 2, w->fill_char, w->text_attr);
    for (int row = 1; row < w->inner_height; ++row)
        memcpy(interior_cell(w, 0, row), first, w->inner_width * 2);
    winDisplayWin(w);
    w->cur_col = 0;
    w->cur_row = 0;
    winSetCursor(0, 0);
}
