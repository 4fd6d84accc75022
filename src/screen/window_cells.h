// The 80 x 25 cell screen `dsp_buf` and the window record whose cells are shown on it.
#pragma once

#include <cstdint>

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;
// The attribute of an empty screen cell: light grey on black.
constexpr uint8_t SCREEN_BLANK_ATTR = 0x07;

// The screen: character and attribute per cell, row by row (code page 437 characters), 160
// bytes a row. Points at the library's own array from program start (spaces in 07h).
extern uint8_t* dsp_buf;

// Error state of the console library: 0 ok, 1 coordinates out of range, 2 out of memory,
// 4 no active window, 5 input mask longer than 256, 6 input aborted.
extern uint16_t TM_ERR;

struct Window {
    // own cells (char, attr), (right-left) x (bottom-top), frame included
    uint8_t* cells = nullptr;
    int16_t top = 0;
    int16_t bottom = 0;  // exclusive
    int16_t left = 0;
    int16_t right = 0;  // exclusive
    uint8_t fill_char = ' ';
    uint16_t text_attr = 0;
    uint8_t border_style = 0;  // 0 none, 1 single, 2 double, 3 double horizontal, 4 double vertical
    uint16_t border_attr = 0;
    uint8_t shadow_type = 0;  // 0 none, 1 below-left, 2 below-right, 3 above-left, 4 above-right
    uint16_t shadow_attr = 0;
    uint8_t cur_col = 0;
    uint8_t cur_row = 0;
    uint8_t inner_width = 0;
    uint8_t inner_height = 0;
    uint16_t frame_skip = 0;
    Window* next = nullptr;  // window above
    Window* prev = nullptr;  // window below
};

// The screen cell (character byte, attribute byte) at screen column `col`, row `row`.
uint8_t* screen_cell(int col, int row);
// Stores character `ch` and the low byte of `attr` in `cell`.
inline void put_cell(uint8_t* cell, uint8_t ch, uint16_t attr)
{
    cell[0] = ch;
    cell[1] = static_cast<uint8_t>(attr);
}
// 1 when the window has a frame, else 0.
int frame_width(const Window* w);
// Index in `cells` of interior cell (col, row); 0 when col >= inner_width or row >= inner_height.
int winGetIntOffset(const Window* w, int col, int row);
// The window's own cell of interior (col, row), and the screen cell it is shown in.
uint8_t* interior_cell(const Window* w, int col, int row);
uint8_t* interior_screen_cell(const Window* w, int col, int row);
