/*
 * Runs a program under strace to find the system calls by which it changes files, then runs it
 * again with one of them killed or made to fail. changing_calls() yields TracedCall entries;
 * run_killed_at() and run_failing_at() take one and turn its name and `nth` into strace's inject
 * option. This hits the intended call only when the second run makes the same calls in the same
 * order, so it must start from the same files as the first.
 */
#include "support/traced_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>

#include "support/temp_dir.h"

namespace {

constexpr const char* STRACE = "/usr/bin/strace";

// The sanitizer options with leak detection off: LeakSanitizer cannot work in a traced process.
std::string untraced_leak_check()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    // Put last so that it overrides a detect_leaks setting already in the variable, while the
    // other options stay.
    return std::string("ASAN_OPTIONS=") + (options ? options : "") + ":detect_leaks=0";
}

std::string joined(const std::vector<std::string>& calls)
{
    std::string list;
    for (const std::string& call : calls)
        list += (list.empty() ? "" : ",") + call;
    return list;
}

std::string when(const TracedCall& call)
{
    return ":when=" + std::to_string(call.nth);
}

}  // namespace

const std::vector<std::string> FILE_CHANGING_CALLS = {"write",     "openat",   "rename", "renameat",
                                                      "renameat2", "link",     "linkat", "unlink",
                                                      "unlinkat",  "ftruncate"};

bool strace_installed()
{
    return access(STRACE, X_OK) == 0;
}

Trace traced(const TracedRun& run, const std::vector<std::string>& calls,
             const std::vector<std::string>& options)
{
    // The trace goes to a file beside the directory, out of the run's way.
    std::string file = run.dir + ".trace";
    // -f follows child processes and puts the process id before each line, which changing_calls
    // expects; -s 512 keeps longer paths and texts whole; -E sets the variable for the traced
    // program only. The options of strace itself have to stand before the program.
    std::vector<std::string> args = {
        "-f", "-s", "512", "-o", file, "-E", untraced_leak_check(), "-e", "trace=" + joined(calls)};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(run.program);
    args.insert(args.end(), run.args.begin(), run.args.end());
    Trace trace;
    trace.run = run_program(STRACE, args, run.dir);
    trace.lines = split_lines(read_file(file), "\n");
    std::filesystem::remove(file);
    return trace;
}

std::vector<TracedCall> changing_calls(const std::vector<std::string>& trace,
                                       const ChangeFilter& filter)
{
    static const std::regex line_form(R"(^\d+ +(\w+)\((.*)$)");
    static const std::regex returned(R"(= (\d+)$)");
    std::string log_fd = "none";
    std::map<std::string, int> seen;
    std::vector<TracedCall> calls;
    bool started = false;
    for (const std::string& line : trace) {
        std::smatch m;
        if (!std::regex_match(line, m, line_form))
            continue;
        std::string call = m[1];
        std::string args = m[2];
        // Counted before any filter, because strace's `when` counts every call of that name: after
        // two writes to the screen, the first write to a file has `nth` 3.
        int nth = ++seen[call];
        std::smatch fd;
        // An openat of the log that ends in "= 5" gives "5,"; the comma keeps descriptor 5 from
        // matching 50. A failed open, "= -1 ENOENT ...", does not match and leaves log_fd as it
        // was.
        if (call == "openat" && args.find("/" + filter.log + "\"") != std::string::npos &&
            std::regex_search(args, fd, returned))
            log_fd = fd[1].str() + ",";
        started = started || args.find(filter.from) != std::string::npos;
        if (!started)
            continue;
        bool screen = call == "write" && (args.starts_with("1,") || args.starts_with("2,") ||
                                          args.starts_with(log_fd));
        bool opens_only = call == "openat" && args.find("O_CREAT") == std::string::npos;
        if (screen || opens_only)
            continue;
        calls.push_back({call, nth, line});
        if (filter.until && filter.until(calls.back()))
            break;
    }
    return calls;
}

std::vector<TracedCall> changing_calls(const TracedRun& run, const ChangeFilter& filter)
{
    // --seccomp-bpf stops the program only at the traced calls, which makes the whole run
    // quicker; it counts the same calls.
    Trace trace = traced(run, filter.calls, {"--seccomp-bpf"});
    EXPECT_EQ(trace.run.exit_code, 0) << trace.run.out << trace.run.err;
    return changing_calls(trace.lines, filter);
}

std::string run_killed_at(const TracedRun& run, const TracedCall& call)
{
    // Without --seccomp-bpf: with it, strace 6.1 injects nothing.
    Trace trace =
        traced(run, {call.call}, {"-e", "inject=" + call.call + ":signal=SIGKILL" + when(call)});
    auto end = std::find_if(trace.lines.begin(), trace.lines.end(), [](const std::string& line) {
        return line.ends_with("+++ killed by SIGKILL +++");
    });
    // The line before the kill mark is returned as the call the signal hit; "" means that the run
    // was not killed or that no line precedes the mark.
    if (end == trace.lines.begin() || end == trace.lines.end())
        return "";
    return *(end - 1);
}

RunResult run_failing_at(const TracedRun& run, const TracedCall& call, const std::string& error)
{
    // For write number 3 and ENOSPC the option reads "inject=write:error=ENOSPC:when=3"; the call
    // returns that error without being carried out.
    return traced(run, {call.call}, {"-e", "inject=" + call.call + ":error=" + error + when(call)})
        .run;
}
