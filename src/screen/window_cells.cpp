// The screen array and the cell addressing that windows, output and presenter share.
#include "screen/window_cells.h"

#include <array>

namespace {

constexpr int SCREEN_BYTES = SCREEN_ROWS * SCREEN_COLS * 2;

// Being constexpr, it fills the array before any dynamic initialisation, so other static objects
// already find a blank screen.
constexpr std::array<uint8_t, SCREEN_BYTES> blank_screen()
{
    std::array<uint8_t, SCREEN_BYTES> cells{};
    for (int i = 0; i < SCREEN_BYTES; i += 2) {
        cells[i] = ' ';
        cells[i + 1] = SCREEN_BLANK_ATTR;
    }
    return cells;
}

std::array<uint8_t, SCREEN_BYTES> screen = blank_screen();

}  // namespace

constinit uint8_t* dsp_buf = screen.data();
uint16_t TM_ERR = 0;

uint8_t* screen_cell(int col, int row)
{
    // Column 5 of row 2 is cell 165, byte 330. The position is not checked here and must lie on
    // the screen.
    return dsp_buf + (row * SCREEN_COLS + col) * 2;
}

int frame_width(const Window* w)
{
    return w->border_style ? 1 : 0;
}

int winGetIntOffset(const Window* w, int col, int row)
{
    // In a framed window index 0 is the frame's top left corner, not an interior cell.
    if (col < 0 || row < 0 || col >= w->inner_width || row >= w->inner_height)
        return 0;
    // The frame adds two columns to the stride and one row above: with inner_width 10, interior
    // (0, 0) is 12 * 1 + 0 + 1 = 13.
    if (w->border_style)
        return (w->inner_width + 2) * (row + 1) + col + 1;
    return w->inner_width * row + col;
}

uint8_t* interior_cell(const Window* w, int col, int row)
{
    return w->cells + winGetIntOffset(w, col, row) * 2;
}

uint8_t* interior_screen_cell(const Window* w, int col, int row)
{
    const int frame = frame_width(w);
    return screen_cell(w->left + frame + col, w->top + frame + row);
}
