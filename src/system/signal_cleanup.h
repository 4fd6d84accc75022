// Cleanup on the signals that end the program (SIGINT, SIGTERM, SIGHUP).
#pragma once

#include <csignal>

// The signals that end the program and after which cleanups run.
constexpr int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// Adds `cleanup` to what one handler runs when an ending signal arrives; afterwards the
// handler gives the signal to the action that was there before (usually the default, which
// ends the process). `cleanup` must be async-signal-safe. A signal that was ignored when the
// first cleanup was added (nohup) stays ignored. Adding the same function twice adds it once.
// Returns false when no more cleanups can be added.
bool add_signal_cleanup(void (*cleanup)());

// The signal whose cleanups are running, for a cleanup that tells it; 0 outside the handler.
int ending_signal();
