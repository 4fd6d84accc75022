#include "manager/fen_mgr.h"

#include <string_view>
#include <vector>

#include "core/address_list.h"
#include "core/config.h"
#include "dosfs/dos_file.h"
#include "dosfs/dos_path.h"
#include "dosfs/find.h"
#include "log/error.h"
#include "log/log.h"
#include "log/run_result.h"
#include "manager/finish_requests.h"
#include "manager/manage_msg.h"
#include "manager/request_address.h"
#include "netmail/msg_read.h"
#include "screen/window_output.h"
#include "system/char_case.h"
#include "system/fixed_field.h"

namespace {

// Room for the netmail directory joined with the longest name a directory search returns.
constexpr std::size_t MSG_PATH_SIZE = sizeof cf.netmail_dir + sizeof FindRecord::name;

// What became of one message file of the scan.
enum class Scanned { skipped, answered, kept, fatal };

// The message's addressee is `name`, without regard to case.
bool addressed_to(const Msg* msg, std::string_view name)
{
    return same_text_any_case(field_text(msg->to_name), name);
}

// The message is addressed to the robot by one of its names.
bool to_robot(const Msg* msg)
{
    return addressed_to(msg, "fenman") || addressed_to(msg, "raid");
}

// Reads the message `path` and answers it when it is an unread request to the robot at one
// of our addresses. `*attribute` gets its attribute word.
Scanned scan_msg(const char* path, uint16_t* attribute)
{
    FilePtr file(dos_fopen(path, "rb"));
    if (!file) {
        err = ERR_READ;
        winPrintf("Error opening file %s\n", shown_path(path).c_str());
        return Scanned::fatal;
    }
    Msg* msg = read_msg_hdr(file.get());
    if (!msg) {
        log_print("Fatal Error reading *.MSG!", LOG_ERROR);
        winPrintf("\nFatal Error reading %s.\n   Aborting\n\n", shown_path(path).c_str());
        return Scanned::fatal;
    }
    Scanned result = Scanned::skipped;
    if (to_robot(msg)) {
        // A text that cannot be read leaves a request without command lines.
        read_msg_txt(msg, file.get());
        Address ours = request_ours(msg);
        if (node_in_list(cf.akas, &ours) && !(msg->attribute & MSG_ATTR_RECEIVED)) {
            *attribute = msg->attribute;
            result = manage_msg(msg) ? Scanned::answered : Scanned::kept;
        }
    }
    free_msg(msg);
    return result;
}

// Shows and logs how many requests were processed.
void show_count(int count)
{
    char text[64];
    snprintf(text, sizeof text, "%d messages processed", count);
    if (count == 0)
        winPrintf("    %s\n", text);
    else
        winPrintf("\n%s\n", text);
    log_print(text, LOG_ALWAYS);
}

}  // namespace

void fen_mgr()
{
    char pattern[MSG_PATH_SIZE];
    dircat(pattern, cf.netmail_dir, "*.MSG");
    log_print("Scanning Netmail messages", LOG_ALWAYS);
    int count = 0;
    bool complete = true;
    std::vector<AnsweredRequest> answered;
    FindRecord found;
    for (int rc = tmlFindFirst(pattern, &found, TML_FIND_FILES); rc == 0;
         rc = tmlFindNext(&found)) {
        char path[MSG_PATH_SIZE];
        dircat(path, cf.netmail_dir, found.name);
        uint16_t attribute = 0;
        Scanned scanned = scan_msg(path, &attribute);
        if (scanned == Scanned::fatal) {
            complete = false;
            break;
        }
        if (scanned == Scanned::skipped)
            continue;
        ++count;
        if (scanned == Scanned::answered)
            answered.push_back({path, attribute});
        else
            note_run_failure(EXIT_REQUEST_KEPT,
                             "A reply to " + shown_path(path) + " could not be stored");
    }
    if (complete)
        show_count(count);
    // The requests answered before a scan that ended early are finished all the same.
    finish_requests(answered);
}
