// How the run ends: its exit code and, when that is not 0, why. The log's closing line says it.
// Once the log is open, end_run (or finish_run) is the only way out of the process.
#pragma once

#include <string>

// Every exit code of a run, in one place.
// The run did what it was asked (also: a help screen or the version shown).
constexpr int EXIT_OK = 0;
// The run could not do what it was asked: a hatch or a configuration check refused, a TIC that
// cannot be opened, memory exhausted.
constexpr int EXIT_FAILED = 1;
// An unknown command-line parameter.
constexpr int EXIT_USAGE = 2;
// A copy ran out of drive space (the code the unknown parameter shares).
constexpr int EXIT_DISK_FULL = 2;
// /HATCH was not the first command-line parameter.
constexpr int EXIT_HATCH_NOT_FIRST = 3;
// A write that a TIC needed failed; the TIC stays in the inbound for the next run.
constexpr int EXIT_TIC_KEPT = 4;
// A database could not be written; its old file is kept.
constexpr int EXIT_DATABASE_KEPT = 5;
// A manager request could not be answered or removed; it stays to be answered again.
constexpr int EXIT_REQUEST_KEPT = 6;
// An announcement report could not be written; the files it took are tossed but not announced.
constexpr int EXIT_REPORT_LOST = 7;
// Maintenance could not rewrite or delete a file; it stays as it was for the next run.
constexpr int EXIT_MAINT_KEPT = 8;
// The MSGID serial file could not be read or written; no message went out with a serial that
// could repeat.
constexpr int EXIT_SERIAL_LOST = 9;
// fendo.cfg is missing, damaged, unreadable or refused.
constexpr int EXIT_BAD_CONFIG = 10;
// A database cannot be used, and the run stops before it changes anything.
constexpr int EXIT_BAD_DATABASE = 11;
// Another run holds the lock.
constexpr int EXIT_RUN_LOCKED = 12;

// Records that the run is to end with `code` (not 0) because of `reason`. The first failure
// recorded stays; later ones change nothing.
void note_run_failure(int code, const std::string& reason);
// The exit code the run is to end with: 0, or the code of the first failure recorded.
int run_exit_code();
// Why the run ends with run_exit_code(); "" while it is 0.
const std::string& run_failure_reason();
// Ends the process with `code`; `reason` replaces any failure recorded before, since it is the
// one that ends the run. A code other than 0 also puts "fendo: <reason>" on standard error
// when standard output is not a terminal, so that a run under a mailer or cron whose screen
// transcript goes nowhere still tells why it failed.
[[noreturn]] void end_run(int code, const std::string& reason);
// Ends the process with run_exit_code() and run_failure_reason(), as end_run does.
[[noreturn]] void finish_run();
// Writes "fendo: <text>" and a line end to standard error when standard output is not a
// terminal (the screen shows the text otherwise); write errors are ignored.
void tell_stderr(const std::string& text);
