// The maintenance run (MAINT switch): dupe files packed, sent pass-through files deleted and,
// with netmail attaches, sent TICs deleted. No log is opened and no reports are written.
#pragma once

// Runs the phases, each on a screen of its own, and ends the process: 0 when every file that
// had to change did, else EXIT_MAINT_KEPT.
[[noreturn]] void maint_run();
