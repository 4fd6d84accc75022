// The controlling terminal: raw keyboard mode, and putting the terminal right again at exit
// and on SIGINT, SIGTERM and SIGHUP.
#pragma once

#include <cstdio>

// Puts standard input into raw mode (no echo, no line editing, Enter kept apart from Ctrl+J,
// signal keys still active) until exit. Returns 1, or 0 when standard input is no terminal.
int terminal_raw_mode();
// 1 when standard input, the keyboard, is a terminal that a user types on; 0 when it is a pipe,
// a file or nothing (cron, a script), whose end reads as Esc.
int terminal_is_keyboard();
// Restores the terminal settings saved by terminal_raw_mode; no-op when it never ran.
void terminal_restore();
// Tells whether standard output shows the drawn screen: while it does (`leave` not null), a
// signal writes `leave` (at most TERMINAL_LEAVE_MAX bytes; it resets the colours and moves the
// cursor off what was drawn) before the process ends.
void terminal_screen_shown(const char* leave);
constexpr int TERMINAL_LEAVE_MAX = 31;
// The number of rows of the terminal that `out` writes to, or 0 when it is no terminal.
int terminal_rows(FILE* out);
