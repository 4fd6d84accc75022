#include "manager/fen_mgr.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/address_list.h"
#include "core/config.h"
#include "dosfs/dos_file_type.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_path.h"
#include "dosfs/find.h"
#include "log/error.h"
#include "log/log.h"
#include "manager/finish_requests.h"
#include "manager/manage_msg.h"
#include "manager/request_address.h"
#include "manager/request_record.h"
#include "netmail/msg_read.h"
#include "netmail/msg_store.h"
#include "screen/window_output.h"
#include "system/char_case.h"
#include "system/counted.h"
#include "system/fixed_field.h"
#include "system/run_result.h"

namespace {

// Room for the netmail directory joined with the longest name a directory search returns.
constexpr std::size_t MSG_PATH_SIZE = sizeof cf.netmail_dir + sizeof FindRecord::name;

// What became of one message file of the scan.
enum class Scanned { skipped, answered, kept, unreadable };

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

// The message holds Fendo's tear line (its replies and Help messages) or its PID kludge (its
// reports sent as netmail).
bool written_by_fendo(const Msg* msg)
{
    for (const MsgLine* line = msg->lines; line; line = line->next)
        if (line->text.starts_with(FENDO_TEAR_LINE) || line->text.starts_with(FENDO_PID))
            return true;
    return false;
}

// A message the robot takes: unread, to the robot at one of our addresses, not from one of
// our addresses, and not written by Fendo (its own replies and reports are never requests).
bool is_request(const Msg* msg)
{
    Address ours = request_ours(msg);
    Address sender = request_sender(msg);
    return !(msg->attribute & MSG_ATTR_RECEIVED) && node_in_list(cf.akas, &ours) &&
           !node_in_list(cf.akas, &sender) && !written_by_fendo(msg);
}

// Names the message `path` that cannot be read, on the screen and in the log, and ends the run
// with EXIT_REQUEST_KEPT; the scan goes on with the next message.
void report_unreadable(const char* path, const std::string& why)
{
    std::string line = "Unable to read " + shown_path(path) + " (" + why + "), skipped";
    log_print(("ERROR : " + line).c_str(), LOG_ERROR);
    winPrintf("    Error : %s\n", line.c_str());
    note_run_failure(EXIT_REQUEST_KEPT, line);
}

// Why the message file `path` could not be opened, for report_unreadable.
std::string open_failure(DosFileType type)
{
    return type == DosFileType::regular ? std::strerror(errno) : "it is no regular file";
}

// Reads the message `path` and answers it when it is a request (see is_request); `*answered`
// gets the request as it was read.
Scanned scan_msg(const char* path, AnsweredRequest* answered)
{
    DosFileType type;
    FilePtr file(dos_open_regular(path, &type));
    if (!file) {
        report_unreadable(path, open_failure(type));
        return Scanned::unreadable;
    }
    Msg* msg = read_msg_hdr(file.get());
    if (!msg) {
        report_unreadable(path, err == ERR_MEMORY ? "out of memory" : "cut inside its header");
        return Scanned::unreadable;
    }
    Scanned result = Scanned::skipped;
    if (to_robot(msg)) {
        // A text that cannot be read leaves a request without command lines.
        read_msg_txt(msg, file.get());
        struct stat st;
        if (is_request(msg) && fstat(fileno(file.get()), &st) == 0) {
            *answered = {path, msg->attribute, st.st_ino, st.st_size};
            result = manage_msg(msg) ? Scanned::answered : Scanned::kept;
        }
    }
    free_msg(msg);
    return result;
}

// The *.MSG names of the netmail directory in the order of their numbers (9.msg before
// 10.msg); names without a number first, in name order.
std::vector<std::string> msg_names_by_number()
{
    std::vector<std::pair<unsigned long, std::string>> found;
    for (std::string& name : find_file_names(cf.netmail_dir, "*.MSG"))
        found.emplace_back(std::strtoul(name.c_str(), nullptr, 10), std::move(name));
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& [number, name] : found)
        names.push_back(std::move(name));
    return names;
}

// Shows and logs how many requests were processed.
void show_count(int count)
{
    std::string text = counted(count, "message") + " processed";
    if (count == 0)
        winPrintf("    %s\n", text.c_str());
    else
        winPrintf("\n%s\n", text.c_str());
    log_print(text.c_str(), LOG_ALWAYS);
}

}  // namespace

void fen_mgr()
{
    log_print("Scanning Netmail messages", LOG_ALWAYS);
    if (requests_still_recorded()) {
        std::string line = std::string("The replies kept in ") + REQUEST_RECORD_FILE +
                           " are not stored yet: no request is taken this run";
        log_print(line.c_str(), LOG_ALWAYS);
        winPrintf("    %s\n", line.c_str());
        return;
    }
    int count = 0;
    std::vector<AnsweredRequest> answered;
    // Every message the robot writes is held until the requests' changes are in fendo.are.
    hold_msgs();
    for (const std::string& name : msg_names_by_number()) {
        char path[MSG_PATH_SIZE];
        dircat(path, cf.netmail_dir, name.c_str());
        AnsweredRequest request;
        Scanned scanned = scan_msg(path, &request);
        if (scanned == Scanned::skipped || scanned == Scanned::unreadable)
            continue;
        ++count;
        if (scanned == Scanned::answered)
            answered.push_back(request);
        else
            note_run_failure(EXIT_REQUEST_KEPT,
                             "The request " + shown_path(path) + " stays for the next run");
    }
    show_count(count);
    finish_requests(std::move(answered), take_held_msgs());
}
