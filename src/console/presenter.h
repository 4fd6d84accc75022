// The presenter: the only code that writes the screen array to the terminal.
//
// On a terminal (TERM not "dumb") it draws changed cells with ANSI/VT sequences, at most
// about 30 times a second and once at exit. Otherwise it writes a plain transcript: one UTF-8
// line for every row of text a window completes, trailing blanks removed.
#pragma once

#include <cstdint>

// Chooses the mode from standard output and registers the final draw at exit.
void presenter_init();
// The screen array changed; draws when the last draw is old enough.
void presenter_changed();
// Draws whatever is pending now (before sleeping, at exit).
void presenter_flush();
// The output engine completed a row of the active window: the transcript prints it.
// `cells` points at the row's first interior cell, `width` cells of (char, attr).
void presenter_row_done(const uint8_t* cells, int width);
// The hardware cursor moved to screen column `col`, row `row` (0-based).
void presenter_cursor(int col, int row);
