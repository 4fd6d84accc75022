// How long a TIC waits in the inbound for its file. Mailers receive the files of a call in any
// order and run their hooks when the call ends, so a TIC often comes one call before its file.
#pragma once

constexpr int DEFAULT_WAIT_HOURS = 48;

// True when the TIC at `tic_path` (a DOS path) is younger than `wait_hours` hours by its
// modification time, so that it stays in the inbound for its file instead of failing. A TIC that
// cannot be looked at does not wait; with `wait_hours` 0 none does.
bool tic_may_wait(const char* tic_path, int wait_hours);
