// What the tests of runs killed at a chosen system call (support/traced_run.h) need besides:
// the node put back as it was before each run, and the messages a kill can leave cut.
#pragma once

#include <string>
#include <utility>
#include <vector>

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
