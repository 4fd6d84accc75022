// Steps shared by the window stack, the output engine and the transcript.
#pragma once

#include <cstdint>

#include "console/windows.h"

// The screen cell (character byte, attribute byte) at screen column `col`, row `row`.
uint8_t* screen_cell(int col, int row);
// 1 when the window has a frame, else 0.
int frame_width(const Window* w);
// The window's own cell of interior (col, row), and the screen cell it is shown in.
uint8_t* interior_cell(const Window* w, int col, int row);
uint8_t* interior_screen_cell(const Window* w, int col, int row);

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
// Index in `cells` of interior cell (col, row); 0 when col >= inner_width or row >= inner_height.
int winGetIntOffset(const Window* w, int col, int row);
// Copies interior row `row` of the window from its cells to the screen.
void winUpdateRow(const Window* w, int row);
// The output engine: writes `text` into the active window from interior (col, row) with `attr`,
// handling newline, carriage return, backspace, wrapping and scrolling; then stores the output
// position and moves the hardware cursor there. Requires an open window.
void winOutEng(const char* text, int col, int row, uint16_t attr);
