// Drawing the screen array on a terminal with ANSI/VT sequences, only the cells that changed.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "screen/window_cells.h"

// The escape sequence that ends the drawn screen `cells` on a terminal of `terminal_rows` rows
// (0: unknown): it resets the colours and moves the cursor off what was drawn without scrolling
// it away. On a taller terminal that is the row below the 25 screen rows; on one of 25 rows or
// fewer, the start of the first row below every visible cell, or, when the drawing reaches
// the last row, the column after that row's last visible cell.
std::string leave_screen_sequence(const uint8_t* cells, int terminal_rows);

class TerminalView {
public:
    // Starts over on `out`: nothing drawn yet, the first draw clears the terminal.
    void reset(FILE* out);
    // The screen array changed: draws at once when the last draw is old enough, else later.
    void changed();
    // Draws now when anything is pending.
    void flush();
    // The hardware cursor moved to screen (col, row).
    void cursor(int col, int row);
    // The cursor is to be made visible at the next draw.
    void show_cursor();
    // Writes plain text: below the drawn screen if one is shown; the next draw starts afresh.
    void text(const char* text, size_t length);
    // Exit: draws what is pending, resets the colours and moves the cursor off the drawing.
    void finish();

private:
    static constexpr int CELL_BYTES = SCREEN_ROWS * SCREEN_COLS * 2;
    static constexpr std::chrono::milliseconds DRAW_INTERVAL{33};

    void draw();
    void append_changed_cells(std::string& out);
    void leave_screen();
    std::string leave_sequence() const;

    FILE* out_ = nullptr;
    std::array<uint8_t, CELL_BYTES> shown_{};  // the cells as last drawn
    bool shown_valid_ = false;                 // shown_ is what the terminal displays
    bool on_screen_ = false;                   // the drawn screen is up, the cursor in it
    bool pending_ = false;
    bool make_cursor_visible_ = false;
    int cursor_col_ = 0;
    int cursor_row_ = 0;
    std::chrono::steady_clock::time_point last_draw_{};
};
