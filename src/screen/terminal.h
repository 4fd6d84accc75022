// The controlling terminal: raw keyboard mode, and putting the terminal right again at exit
// and on SIGINT, SIGTERM and SIGHUP.
#pragma once

// Puts standard input into raw mode (no echo, no line editing, Enter kept apart from Ctrl+J,
// signal keys still active) until exit. Returns 1, or 0 when standard input is no terminal.
int terminal_raw_mode();
// Restores the terminal settings saved by terminal_raw_mode; no-op when it never ran.
void terminal_restore();
// Tells whether standard output shows the drawn screen: when it does, a signal resets the
// colours and moves the cursor below the screen before the process ends.
void terminal_screen_shown(bool shown);
// The escape sequence that resets the colours and moves the cursor below the 25 screen rows.
constexpr const char TERMINAL_LEAVE_SCREEN[] = "\x1b[0m\x1b[25;1H\r\n";
