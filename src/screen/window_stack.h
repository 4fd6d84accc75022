// The window stack on the screen `dsp_buf`.
//
// A window owns a copy of its cells, so closing the top window redraws the screen from the
// windows below. All output goes to the top (active) window.
#pragma once

#include <cstdint>

#include "screen/window_cells.h"

// Frame styles (`border_style`) and shadow types (`shadow_type`) of winOpen.
constexpr uint8_t WIN_NO_FRAME = 0;
constexpr uint8_t WIN_FRAME_SINGLE = 1;
constexpr uint8_t WIN_FRAME_DOUBLE = 2;
constexpr uint8_t WIN_FRAME_DOUBLE_HORIZONTAL = 3;
constexpr uint8_t WIN_FRAME_DOUBLE_VERTICAL = 4;
constexpr uint8_t WIN_NO_SHADOW = 0;
constexpr uint8_t WIN_SHADOW_BELOW_LEFT = 1;
constexpr uint8_t WIN_SHADOW_BELOW_RIGHT = 2;
constexpr uint8_t WIN_SHADOW_ABOVE_LEFT = 3;
constexpr uint8_t WIN_SHADOW_ABOVE_RIGHT = 4;

extern Window* winL;     // bottom window, or null
extern Window* winLast;  // top (active) window, or null

// Opens a window on top of the stack and draws it. Returns it, or null with TM_ERR 1
// (top < 0, left < 0, bottom > 25 or right > 80, or no interior: bottom <= top, right <= left,
// a framed window smaller than 3 x 3) or 2 (out of memory).
Window* winOpen(int8_t top, int8_t bottom, int8_t left, int8_t right, uint8_t fill_char,
                uint16_t text_attr, uint8_t border_style, uint16_t border_attr, uint8_t shadow_type,
                uint16_t shadow_attr, const char* title);
// Closes the active window and redraws what it covered (and its shadow); no-op without one.
void winClose();
// Closes every window.
void winCloseAll();
// Sets the text attribute of the active window; no-op without one.
void winTxt(uint16_t attr);
// Scrolls the active window's interior up one line, the last row becoming spaces in text_attr;
// no-op without a window.
void winScrollUp();

// Steps of the stack, used by the output engine.
// Draws frame, fill and title into the window's own cells.
void winCreateWin(Window* w, const char* title);
// Copies all of the window's cells to the screen, then paints its shadow.
void winDisplayWin(const Window* w);
// Paints shadow_attr into the attribute of every screen cell of the window's shadow.
void winDisplayShadow(const Window* w);
// True when screen cell (col, row) lies in the window's rectangle.
bool winGetCharInWin(const Window* w, int col, int row);
// True when screen cell (col, row) lies in the window's shadow (not in the window itself).
bool winGetWinShadow(const Window* w, int col, int row);
// Releases the window's cells and record.
void winFree(Window* w);
// Copies interior row `row` of the window from its cells to the screen.
void winUpdateRow(const Window* w, int row);
