// Whole hatch runs: a node (see forward_node.h) with a file of its own to hatch, and fendo run
// with the hatch switches, standard input not a terminal.
#pragma once

#include <string>

#include "support/forward_node.h"

// The file of most tests, as it lies in the node's files/ directory, and its content.
constexpr const char* HATCHED = "NEWFILE.ZIP";
constexpr const char* HATCHED_CONTENT = "PK\x03\x04 a file of our own\n";

class HatchNode : public ForwardNode {
protected:
    // Writes `content` as files/<name> and returns its absolute path.
    std::string put_hatched(const std::string& name = HATCHED,
                            const std::string& content = HATCHED_CONTENT);
    // Builds the databases and runs fendo with `args` in the node directory; `before` and
    // `after` bracket the run.
    RunResult hatch(const Lines& args);
    // hatch() of the standard file with the switches /HATCH /a <area> /f <file> /d <desc>.
    RunResult hatch_file(const std::string& area = AREA, const std::string& desc = "A new file");
    // The switches of hatch_file, the file written anew.
    Lines hatch_args(const std::string& area = AREA, const std::string& desc = "A new file");

    // Runs fendo with `args` (databases built) under strace, tracing the system calls `calls`,
    // and returns the trace's lines.
    Lines traced_hatch(const Lines& args, const Lines& calls);
    // Runs fendo with `args` (databases built) under strace, killed with SIGKILL as it makes
    // system call `call` for the `nth` time (1 for the first). True when the kill came.
    bool hatch_killed_at(const Lines& args, const std::string& call, int nth);
    // Empties what a hatch writes: outbound (also outbound.*), ticout, netmail, dupes, the
    // hatch's record, the log and the lock file.
    void clear_hatch_output() const;

    // The lines of the area's dupe file (dupes/<area>.DUP); empty when there is none.
    Lines dupe_lines(const std::string& area = AREA) const;
};
