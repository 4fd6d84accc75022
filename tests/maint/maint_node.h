// A node for whole maintenance runs: dupe files with entries of chosen ages, pass-through
// files in the holding directory, outgoing TICs, flow files and attach messages.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/forward_node.h"
#include "support/stored_msg.h"

constexpr long DAY = 86400;
constexpr long HOUR = 3600;

// The exit code of a run that could not change a file it had to.
constexpr int MAINT_KEPT_EXIT = 8;
// How the run shows each file of the holding directory that it deletes: this and the name.
constexpr const char* DELETING = "  \u25A0 Deleting file : ";

class MaintNode : public ForwardNode {
protected:
    // Writes dupes/<name> with one entry per age (seconds before now, oldest first): the file
    // "F<index>.ZIP", CRC index + 1, in lines ending with `line_end`.
    void put_dupes(const std::string& name, const std::vector<long>& ages,
                   const std::string& line_end = "\r\n");
    // The file names of the entries of dupes/<name>, in file order.
    Lines dupe_names(const std::string& name) const;
    // Writes ticout/<name>, an outgoing TIC announcing `file`.
    void put_outgoing_tic(const std::string& name, const std::string& file);
    // Stores `msg` as netmail/<name>.
    void put_msg(const std::string& name, const StoredMsgText& msg);
    // An attach message of ours (from "Fendo", FileAttached and Kill/Sent) with `subject`.
    static StoredMsgText our_attach(const std::string& subject);

    // Builds the databases and runs fendo /MAINT; fails the test unless it ends with
    // `exit_code`.
    RunResult maint(int exit_code = 0);
    // As maint, as a user other than root (nobody, when the test runs as root), so that modes
    // hold: every file of the node is opened to that user first, then `restrict` runs.
    RunResult maint_as_other_user(int exit_code, const std::function<void()>& restrict);
};

// The lines of a transcript, without line ends.
Lines transcript_lines(const std::string& out);
// True when `out` has the line `line`.
bool shows_line(const std::string& out, const std::string& line);

// The names F<index>.ZIP that put_dupes writes for `indexes`.
Lines entry_names(const std::vector<int>& indexes);
