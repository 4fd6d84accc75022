/*
 * Gathers the file names still waiting to be sent into one lower-case set, which still_to_send
 * then searches. The constructor fills it from three sources in turn, and a name found in several
 * is held once. A source that cannot be read in full clears complete_, which nothing sets again,
 * so a single failure makes each later question answer true.
 */
#include "maint/pending_sends.h"

#include <fcntl.h>
#include <unistd.h>

#include "core/config.h"
#include "core/tic_file.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_path.h"
#include "dosfs/find.h"
#include "maint/attach_scan.h"
#include "outbound/flow_read.h"
#include "screen/window_output.h"
#include "system/char_case.h"
#include "system/fixed_field.h"
#include "system/shown_text.h"
#include "tic/tic_read.h"

PendingSends::PendingSends()
{
    read_outgoing_tics();
    read_flow_files();
    read_attach_messages();
}

bool PendingSends::still_to_send(std::string_view name) const
{
    return !complete_ || names_.contains(lower_text(name));
}

void PendingSends::add(std::string_view name)
{
    if (!name.empty())
        names_.insert(lower_text(name));
}

void PendingSends::read_outgoing_tics()
{
    for (const std::string& name : find_file_names(cf.tic_out_dir, "tk*.tic")) {
        int fd = dos_open_fd(path_joined(cf.tic_out_dir, name), O_RDONLY);
        if (fd < 0) {
            winPrintf("  \xFE Error opening file : %s\n", shown_text(name).c_str());
            complete_ = false;
            // Goes on although the answer is already settled, so that each TIC that cannot be
            // opened gets its own line.
            continue;
        }
        TicFile* tic = read_tic(fd);
        close(fd);
        // The name has to go into the set before free_tic releases the record.
        add(tic->full_file_name);
        free_tic(tic);
    }
}

void PendingSends::read_flow_files()
{
    PendingFlowLines flow = read_pending_flow_lines();
    for (const std::string& path : flow.paths)
        add(path_name(path));
    for (const std::string& path : flow.unreadable) {
        winPrintf("  \xFE Error reading flow file : %s\n", shown_path(path).c_str());
        complete_ = false;
    }
}

void PendingSends::read_attach_messages()
{
    // This is the run's shared scan, so messages already read for del_tics are not read again.
    const AttachScan& scan = attach_messages();
    for (const std::string& path : scan.paths)
        add(path_name(path));
    if (scan.failure != AttachScan::none) {
        winPrintf("  \xFE Error reading message : %s\n", scan.failed_path.c_str());
        complete_ = false;
    }
}
