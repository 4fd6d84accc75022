// Runs traced by strace: a whole run traced for the system calls that change files, then runs
// killed with SIGKILL, or made to fail, as they make one of those calls.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/run.h"

// A program run in a directory: by default the built fendo without arguments.
struct TracedRun {
    std::string dir;
    std::vector<std::string> args = {};
    std::string program = FENDO_BINARY;
};

// One system call of a trace: its strace name, which call of that name it is in the run (1 for
// the first), and the line strace showed for it.
struct TracedCall {
    std::string call;
    int nth = 0;
    std::string text = {};
};

// The system calls that can change files, as the C library of Debian 12 on x86-64 makes them.
extern const std::vector<std::string> FILE_CHANGING_CALLS;

// Which calls of a trace count as changes. Writes to standard output, standard error and the
// log file, and opens without O_CREAT, change nothing a later run reads and never count.
struct ChangeFilter {
    // The list starts at the first call whose line holds this (the call itself counts when
    // it is a change), e.g. the name of the first file the run's work touches.
    std::string from;
    // The system calls traced, each a change but for the writes and opens above.
    std::vector<std::string> calls = FILE_CHANGING_CALLS;
    // When set, the list ends with the first change for which it returns true.
    std::function<bool(const TracedCall&)> until = {};
    // The log file, whose descriptor's writes are left out: a path ending in this name.
    std::string log = "fendo.log";
};

// A whole run under strace: what the program did and the lines of the trace.
struct Trace {
    RunResult run;
    std::vector<std::string> lines;
};

// True when strace is installed.
bool strace_installed();
// Runs `run` under strace, following its children, tracing the system calls `calls` with
// `options` added to strace's own (e.g. an inject). The trace file is removed afterwards.
Trace traced(const TracedRun& run, const std::vector<std::string>& calls,
             const std::vector<std::string>& options = {});
// The changes among the lines of `trace` (as traced() gives them), in order, as `filter` picks
// them.
std::vector<TracedCall> changing_calls(const std::vector<std::string>& trace,
                                       const ChangeFilter& filter);
// Traces a whole run of `run`, which must end with 0, and returns its changes as `filter`
// picks them.
std::vector<TracedCall> changing_calls(const TracedRun& run, const ChangeFilter& filter);
// Runs `run` and kills it as it makes `call`. Returns the line of the call the kill came at, or
// "" when the run was not killed.
std::string run_killed_at(const TracedRun& run, const TracedCall& call);
// Runs `run` with `call` failing with the error `error` (an errno name such as "EIO") instead
// of being made. Returns what the run did.
RunResult run_failing_at(const TracedRun& run, const TracedCall& call, const std::string& error);
