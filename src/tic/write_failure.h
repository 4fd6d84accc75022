// A write that the toss of a TIC (or a hatch) needed and that failed.
#pragma once

#include <string>

// Shows " Error : <text> (<reason of errno `error`>)" and the note of what the failure leaves
// (for the toss " The TIC is kept for the next run"), logs the same as an error, and records
// the run's failure with that text (for the toss exit code 4, EXIT_TIC_KEPT).
void toss_write_failed(const std::string& text, int error);

// Replaces the note and the exit code of toss_write_failed for the rest of the run: `shown` on
// the screen after the error line, `logged` after the error in the log line, `code` the exit
// code recorded. Both texts must live to the run's end.
void set_write_failure_note(const char* shown, const char* logged, int code);
