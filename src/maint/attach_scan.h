// The file-attach messages of this program in the netmail directory: the paths that the
// mailer has still to send. The directory is read once per run.
#pragma once

#include <string>
#include <vector>

struct AttachScan {
    enum Failure { none, open_failed, header_failed };
    // The paths named in the subjects of the messages from "Fendo" (any case) with the
    // FileAttached bit, up to two a subject, in message order.
    std::vector<std::string> paths;
    // Why the scan stopped before the end, and at which message (its path as shown).
    Failure failure = none;
    std::string failed_path;
};

// The scan of cf.netmail_dir ("*.MSG"), made at the first call of the run. A message that
// cannot be opened or whose header cannot be read ends the scan there.
const AttachScan& attach_messages();
