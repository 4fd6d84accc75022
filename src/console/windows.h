// Text windows on the 80 x 25 cell screen `dsp_buf`.
//
// A window owns a copy of its cells, so closing the top window redraws the screen from the
// windows below. All output goes to the top (active) window. Text printed while no window is
// open goes to standard output.
#pragma once

#include <cstdint>

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;

// The screen: character and attribute per cell, row by row (code page 437 characters), 160
// bytes a row. Points at the library's own array from program start (spaces in 07h).
extern uint8_t* dsp_buf;

// Error state of the console library: 0 ok, 1 coordinates out of range, 2 out of memory,
// 4 no active window, 5 input mask longer than 256, 6 input aborted.
extern uint16_t TM_ERR;

struct Window {
    uint8_t* cells = nullptr;  // own cells (char, attr), (right-left) x (bottom-top), frame included
    int16_t top = 0;
    int16_t bottom = 0;        // exclusive
    int16_t left = 0;
    int16_t right = 0;         // exclusive
    uint8_t fill_char = ' ';
    uint16_t text_attr = 0;
    uint8_t border_style = 0;  // 0 none, 1 single, 2 double, 3 double horizontal, 4 double vertical
    uint16_t border_attr = 0;
    uint8_t shadow_type = 0;   // 0 none, 1 below-left, 2 below-right, 3 above-left, 4 above-right
    uint16_t shadow_attr = 0;
    uint8_t cur_col = 0;
    uint8_t cur_row = 0;
    uint8_t inner_width = 0;
    uint8_t inner_height = 0;
    uint16_t frame_skip = 0;
    Window* next = nullptr;    // window above
    Window* prev = nullptr;    // window below
};

extern Window* winL;     // bottom window, or null
extern Window* winLast;  // top (active) window, or null

// Opens a window on top of the stack and draws it. Returns it, or null with TM_ERR 1
// (top < 0, left < 0, bottom > 25 or right > 80, or no interior: bottom <= top, right <= left,
// a framed window smaller than 3 x 3) or 2 (out of memory).
Window* winOpen(int8_t top, int8_t bottom, int8_t left, int8_t right, uint8_t fill_char,
                uint16_t text_attr, uint8_t border_style, uint16_t border_attr,
                uint8_t shadow_type, uint16_t shadow_attr, const char* title);
// Closes the active window and redraws what it covered (and its shadow); no-op without one.
void winClose();
// Closes every window.
void winCloseAll();
// Fills the interior with (fill_char, text_attr), redraws, output position and hardware cursor
// to (0, 0); no-op without a window.
void winClear();
// Sets the text attribute of the active window; no-op without one.
void winTxt(uint16_t attr);
// Scrolls the active window's interior up one line, the last row becoming spaces in text_attr;
// no-op without a window.
void winScrollUp();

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
