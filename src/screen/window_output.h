// Text output into the active window: the output engine, formatted output, direct writes,
// clearing and the hardware cursor. Text printed while no window is open goes to standard
// output.
#pragma once

#include <cstdint>

// Fills the interior with (fill_char, text_attr), redraws, output position and hardware cursor
// to (0, 0); no-op without a window.
void winClear();
// printf-style output into the active window (1024-byte buffer); to stdout with no window.
void winPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Output engine at the active window's position with its text attribute; to stdout with no window.
void winStrOut(const char* text);
// Formats (256-byte buffer), moves the output position to (col, row) and prints with `attr`;
// to stdout with no window.
void winPutStrf(int col, int row, uint16_t attr, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Writes `text` at (col, row) with `attr` without wrapping or moving the hardware cursor.
// Returns 1, or 0 with TM_ERR 4 when no window is open.
int winPutStr(int col, int row, uint16_t attr, const char* text);

// Stores the output position of the active window and moves the hardware cursor there.
// Returns 1, or 0 with TM_ERR 1 when col > 80 or row > 25 (or negative).
int winSetCursor(int col, int row);
// Shows the hardware cursor as the normal underline (on a terminal: makes it visible in the
// terminal's own cursor shape).
void showCursor();
// The output engine: writes `text` into the active window from interior (col, row) with `attr`,
// handling newline, carriage return, backspace, wrapping and scrolling; then stores the output
// position and moves the hardware cursor there. Requires an open window.
void winOutEng(const char* text, int col, int row, uint16_t attr);
