// What the disk shows of the service of a system that a toss cut short had planned: the
// system's TIC and its flow-file lines.
#pragma once

#include <map>
#include <string>

#include "tic/toss_progress.h"

// Looks at the systems of one pending toss, of the file `file_name` placed at `file` (the path
// as the mailer gets it), in the order they are served (see progress_judge).
class SendLook {
public:
    SendLook(std::string file_name, std::string file)
        : file_name_(std::move(file_name)), file_(std::move(file))
    {
    }
    // The signs of `send`: `begun` when its TIC exists and is this toss's (empty, or naming no
    // other file and no other area); `attached` when its flow files (any flavour) hold the
    // file's line followed by the TIC's "^" line, or, for a files-only system, one more line of
    // the file than the systems of the same address looked at before. A line the mailer marked
    // sent counts. With file-attach netmail nothing is attached. Never fails: what cannot be
    // read shows nothing.
    SendSigns operator()(const ProgressSend& send);

private:
    std::string file_name_;
    std::string file_;
    std::map<std::string, int> files_only_seen_;  // address -> files-only sends looked at
};
