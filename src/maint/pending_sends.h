// What the mailer has still to send: the file names that the outgoing TICs announce, that
// pending flow-file lines attach and that the attach messages of this program name. Each
// directory is read once.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

class PendingSends {
public:
    // Reads the outgoing TICs (cf.tic_out_dir, "tk*.tic"), the flow files of the outbound and
    // the attach messages, printing a line for each one that cannot be read.
    PendingSends();
    // True when `name` (any letter case) is still to be sent, or when something could not be
    // read, so that nothing is known to be sent.
    bool still_to_send(std::string_view name) const;
    // True when everything was read.
    bool complete() const { return complete_; }

private:
    void add(std::string_view name);
    void read_outgoing_tics();
    void read_flow_files();
    void read_attach_messages();

    std::unordered_set<std::string> names_;  // in lower case
    bool complete_ = true;
};
