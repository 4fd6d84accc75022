// The mailer-style log: "<marker> <dd Mon HH:MM:SS> FENDO <text>" per event.
#pragma once

// Log levels of the events (the marker comes from the level).
constexpr int LOG_ERROR = -2;   // '*' errors
constexpr int LOG_ALWAYS = -1;  // '+' always written

// Opens cf.log_path for appending (no log when it is empty), writes an empty line and the
// start line, and arranges for close_log at process exit. Prints a warning to standard output
// when the file cannot be opened; the run goes on without a log.
void open_log();
// Writes `text` (no formatting applied) at `level` when the log is open and the level is
// switched on in cf.log_levels. Each line is flushed at once.
void log_print(const char* text, int level);
// Writes "Fendo ended" and closes the log; runs at process exit after open_log.
void close_log();
