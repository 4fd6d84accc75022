#include "maint/attach_scan.h"

#include <optional>
#include <sstream>

#include "core/config.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_path.h"
#include "dosfs/find.h"
#include "netmail/msg.h"
#include "netmail/msg_read.h"
#include "system/char_case.h"
#include "system/fixed_field.h"

namespace {

// Up to two blank-separated paths of a subject.
void add_subject_paths(const char* subject, std::vector<std::string>* out)
{
    std::istringstream words(subject);
    std::string path;
    // The count is tested before the read, so "A B C" gives A and B, and an empty or blank subject
    // gives nothing.
    for (int taken = 0; taken < 2 && words >> path; ++taken)
        out->push_back(path);
}

// Reads the message `path`; adds its paths when it is an attach of ours. False with the scan's
// failure set when it cannot be read.
bool scan_message(const std::string& path, AttachScan* scan)
{
    FilePtr file(dos_fopen(path, "rb"));
    if (!file) {
        scan->failure = AttachScan::open_failed;
        scan->failed_path = shown_path(path);
        return false;
    }
    Msg* msg = read_msg_hdr(file.get());
    if (!msg) {
        scan->failure = AttachScan::header_failed;
        scan->failed_path = shown_path(path);
        return false;
    }
    if (same_text_any_case(msg->from_name, "fendo") && (msg->attribute & MSG_ATTR_FILE_ATTACHED))
        add_subject_paths(msg->subject, &scan->paths);
    free_msg(msg);
    return true;
}

AttachScan scan_netmail()
{
    AttachScan scan;
    for (const std::string& name : find_file_names(cf.netmail_dir, "*.MSG"))
        if (!scan_message(path_joined(cf.netmail_dir, name), &scan))
            break;
    return scan;
}

}  // namespace

const AttachScan& attach_messages()
{
    static std::optional<AttachScan> scan;
    if (!scan)
        scan = scan_netmail();
    return *scan;
}
