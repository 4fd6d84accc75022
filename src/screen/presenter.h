// The presenter: the only code that writes the screen array to standard output.
//
// On a terminal (TERM set and not "dumb") it draws the changed cells with ANSI/VT sequences, at
// most about 30 times a second and once at exit. Otherwise it writes a plain transcript: one
// UTF-8 line for every row of text the active window completes, trailing blanks removed. The
// window library calls the hooks below; nothing else writes to the terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct Window;

enum class PresenterMode {
    off,         // nothing is shown (before presenter_init); text without a window still prints
    terminal,    // the 80 x 25 screen drawn with escape sequences
    transcript,  // completed rows as plain lines
};

// Chooses the mode from standard output and TERM and registers the final draw at exit.
void presenter_init();
// Selects `mode` and writes to `sink` (null: standard output), forgetting all earlier state.
// presenter_init uses it; tests use it to capture what is written.
void presenter_use(PresenterMode mode, FILE* sink);
// The exit step: draws what is pending and moves the cursor off the drawn screen (terminal),
// or prints the pending row of the active window (transcript). Registered with atexit.
void presenter_finish();

// The screen array changed; draws when the last draw is old enough.
void presenter_changed();
// Draws whatever is pending now, or flushes the transcript (before sleeping or waiting for a
// key, at exit).
void presenter_flush();
// The hardware cursor moved to screen column `col`, row `row` (0-based).
void presenter_cursor(int col, int row);
// The hardware cursor is to be visible.
void presenter_show_cursor();
// Text printed while no window is open: written as given, below the drawn screen if any.
void presenter_text(const char* text, size_t length);

// Transcript hooks of the window library (no effect in the other modes). `row` is an interior
// row of window `w`.
// Text was stored in `row`; it becomes the window's pending row (an earlier pending row of the
// window is printed first).
void presenter_row_touched(const Window* w, int row);
// The output engine left `row` (newline or wrap): the row is printed, unless it was printed
// when the window got covered and has not been written since.
void presenter_row_done(const Window* w, int row);
// Another window opens on top of `w`: its pending row is printed if it holds text.
void presenter_window_covered(const Window* w);
// The rows of `w` are about to be closed, cleared or scrolled: its pending row is printed if it
// holds text, and what the transcript knows of the window is forgotten.
void presenter_rows_moving(const Window* w);
