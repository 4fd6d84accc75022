// The mailer-style log: "<marker> <dd Mon HH:MM:SS> FENDO <text>" per event.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

// Log levels of the events (the marker comes from the level).
constexpr int LOG_ERROR = -2;   // '*' errors, written whenever the log is open
constexpr int LOG_ALWAYS = -1;  // '+' always written
// Detail levels, each written when its switch in cf.log_levels (or element 0) is on.
constexpr int LOG_AREA = 1;     // the area of a TIC, a secondary area
constexpr int LOG_FILE = 2;     // the file name of a TIC
constexpr int LOG_FROM = 4;     // the system that sent a TIC
constexpr int LOG_ORIGIN = 5;   // the system where a file entered the network
constexpr int LOG_CRC = 6;      // the CRC a TIC announces
constexpr int LOG_REPLACE = 7;  // the file a TIC replaces
constexpr int LOG_SENDING = 8;  // a file sent to a connected system
constexpr int LOG_MANAGER = 9;  // area-manager actions
constexpr int LOG_DESC = 10;    // the description of a file

// The longest log line, without its line end; longer lines are cut.
constexpr std::size_t LOG_LINE_MAX = 399;

// Opens cf.log_path for appending in text mode (no log when it is empty), writes an empty line
// and "Fendo <version> started", and arranges for close_log at process exit. Prints a warning to
// standard output when the file cannot be opened; the run goes on without a log. Does nothing
// when the log is already open.
void open_log();
// Writes `text` (no formatting applied) at `level` when the log is open and the level is on:
// -2 and -1 always, any level when cf.log_levels[0] is set, 1 to 19 by their own switch.
// The line is written at once, or with the rest of the batch when a LogBatch is open; write
// errors are ignored.
void log_print(const char* text, int level);
// Holds the lines logged during its life and writes them in one write at its end (the lines
// of one TIC). The process's exit, and a signal that ends it, write what it holds before the
// closing line; only a kill loses them.
class LogBatch {
public:
    LogBatch();
    ~LogBatch();
    LogBatch(const LogBatch&) = delete;
    LogBatch& operator=(const LogBatch&) = delete;
};
// Writes "Fendo ended" (or, when the run ends with a failure recorded in run_result.h, "Fendo
// ended with exit code N: <reason>") and closes the log; runs at process exit after open_log.
// A signal that ends the program writes "Fendo ended by signal N" instead. Does nothing when
// no log is open.
void close_log();
// The line that log_print writes for `text` at `level` at the local time `when`: marker, blank,
// "dd Mon HH:MM:SS FENDO" (English month), blank, text with its control characters escaped as
// shown_text does (so a name can neither end the line nor add one); without line end, cut to
// LOG_LINE_MAX.
std::string log_line(const std::tm& when, int level, const char* text);
