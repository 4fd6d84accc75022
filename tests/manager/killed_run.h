// Runs of fendo killed at a chosen system call, as strace can make them: a whole run traced
// for the calls that change files, then a run killed with SIGKILL as it makes one of them.
#pragma once

#include <string>
#include <vector>

#include "support/run.h"

// One call that changes a file: the strace name of the system call, which call of that name it
// is in the run (1 for the first), and the line strace showed for it.
struct ChangingCall {
    std::string call;
    int nth = 0;
    std::string text;
};

// True when strace is installed.
bool strace_installed();
// Traces a whole run of fendo in `dir` (which must end with 0) and returns the calls that change
// a file, in order, from the first one whose line holds `from` on: creating opens, writes other
// than to the screen and the log, renames, links, unlinks and truncations.
std::vector<ChangingCall> changing_calls(const std::string& dir, const std::string& from);
// Runs fendo in `dir` and kills it as it makes `call`. Returns the line of the call the kill came
// at, or "" when the run was not killed.
std::string run_killed_at(const std::string& dir, const ChangingCall& call);

// Runs fendo in `dir` with `call` failing with the error `error` (an errno name such as "EIO")
// instead of being made. Returns what the run did.
RunResult run_failing_at(const std::string& dir, const ChangingCall& call,
                         const std::string& error);

// The regular files below a node directory, to put the node back as it was before a run.
class NodeSnapshot {
public:
    // Takes the files below `dir` as they are now.
    explicit NodeSnapshot(const std::string& dir);
    // Deletes every file below the directory that the snapshot does not hold and writes back
    // every one it holds.
    void restore() const;

private:
    std::string dir_;
    std::vector<std::pair<std::string, std::string>> files_;  // path, content
};

// The names in the netmail directory `dir` that are no complete stored message: anything but
// "<number>.msg", a file shorter than a header, or one whose text ends without a NUL.
std::vector<std::string> incomplete_messages(const std::string& dir);
