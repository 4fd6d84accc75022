// Drawing the screen array on a terminal with ANSI/VT sequences, only the cells that changed.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "screen/window_cells.h"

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
    // Exit: draws what is pending, resets the colours and leaves the cursor below the screen.
    void finish();

private:
    static constexpr int CELL_BYTES = SCREEN_ROWS * SCREEN_COLS * 2;
    static constexpr std::chrono::milliseconds DRAW_INTERVAL{33};

    void draw();
    void append_changed_cells(std::string& out);
    void leave_screen();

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
