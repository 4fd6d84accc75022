#include "maint/del_tics.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "core/config.h"
#include "dosfs/dos_entries.h"
#include "dosfs/dos_path.h"
#include "dosfs/find.h"
#include "maint/attach_scan.h"
#include "maint/maint_failure.h"
#include "screen/window_output.h"
#include "system/char_case.h"

namespace {

// Only the last dot counts: "A.B.tic" is a TIC, while "A.TIC.BAK" and a name without a dot are
// not.
bool names_tic(const std::string& name)
{
    size_t dot = name.rfind('.');
    return dot != std::string::npos && same_text_any_case(name.substr(dot), ".TIC");
}

// The TIC names of the attach messages, in lower case, counted on the screen as they are
// found. False, after the message's error, when a message could not be read.
bool attached_tics(std::unordered_set<std::string>* names)
{
    winPrintf("\nFound 0 TIC attaches\r");
    const AttachScan& scan = attach_messages();
    int count = 0;
    for (const std::string& path : scan.paths) {
        std::string name(path_name(path));
        if (!names_tic(name))
            continue;
        names->insert(lower_text(name));
        // This counts mentions, not distinct names: two messages naming the same TIC show 2, while
        // the set holds one entry.
        winPrintf("Found %d TIC attaches\r", ++count);
    }
    switch (scan.failure) {
    case AttachScan::none: return true;
    case AttachScan::open_failed:
        winPrintf("Error opening file %s\n", scan.failed_path.c_str());
        return false;
    case AttachScan::header_failed:
        winPrintf("\nFatal Error reading %s.\n   Aborting\n\n", scan.failed_path.c_str());
        return false;
    }
    return false;
}

}  // namespace

int del_tics()
{
    std::unordered_set<std::string> attached;
    if (!attached_tics(&attached))
        return 0;
    winPrintf("\nDeleted 0 TICs\r");
    int deleted = 0;
    // The outgoing TICs are read before any is deleted.
    for (const std::string& name : find_file_names(cf.tic_out_dir, "*.TIC")) {
        if (attached.contains(lower_text(name)))
            continue;
        std::string path = path_joined(cf.tic_out_dir, name);
        if (dos_remove(path) != 0) {
            report_kept("delete", path);
            continue;
        }
        winPrintf("Deleted %d TICs\r", ++deleted);
    }
    winPrintf("\n\n");
    return deleted;
}
