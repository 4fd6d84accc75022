// One run at a time in a node directory: every run that changes the node holds the run lock.
#pragma once

#include <string>

// The lock file, in the node directory (the working directory). It is created when missing
// and never deleted; the kernel holds the lock, so a killed run leaves none behind.
constexpr const char* RUN_LOCK_FILE = "fendo.lck";
// How long a run waits for another run to end, polling about once a second.
constexpr int RUN_LOCK_WAIT_SECONDS = 10 * 60;

// Takes the lock `path` for the rest of the process. When another run holds it, says once on
// the screen that it waits and tries again about once a second, `limit_seconds` times. Returns
// with the lock held; ends the process with EXIT_RUN_LOCKED and a message when the limit passes or
// the lock file cannot be opened or locked.
void hold_run_lock(const std::string& path = RUN_LOCK_FILE,
                   int limit_seconds = RUN_LOCK_WAIT_SECONDS);
