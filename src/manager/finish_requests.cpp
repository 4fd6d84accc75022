/*
 * Closes a robot run in two steps: the changed area list is written first, and only then are the
 * answered requests deleted or marked. That order matters, because a request removed before a
 * failed write would take its changes with it. Failures go to the log, the console and the run
 * result together.
 */
#include "manager/finish_requests.h"

#include <cerrno>
#include <cstring>

#include "core/area.h"
#include "core/area_file.h"
#include "core/config.h"
#include "dosfs/dos_file.h"
#include "dosfs/dos_path.h"
#include "log/log.h"
#include "log/run_result.h"
#include "netmail/msg.h"
#include "netmail/msg_store.h"
#include "screen/window_output.h"

namespace {

// Logs and shows `line` and ends the run with `code`.
void report_failure(const std::string& line, int code)
{
    log_print(("ERROR : " + line).c_str(), LOG_ERROR);
    winPrintf("    Error : %s\n", line.c_str());
    note_run_failure(code, line);
}

// Writes the changed area list. False (reported) when it could not be written.
bool areas_saved()
{
    if (!areas_changed)
        return true;
    if (!write_areas(areas)) {
        report_failure(std::string("Unable to write ") + AREA_FILE + " (" + std::strerror(errno) +
                           "), the requests stay for the next run",
                       EXIT_DATABASE_KEPT);
        return false;
    }
    // Cleared only after a successful write, so a failed one leaves the changes marked as unsaved.
    areas_changed = 0;
    return true;
}

// Deletes the request, or marks it Received; a failure is reported.
void remove_request(const AnsweredRequest& request)
{
    const char* path = request.path.c_str();
    // Marking adds one bit to the attribute word as it was read and keeps the others: 0x0101
    // becomes 0x0105.
    if (cf.mgr_kill_requests) {
        if (dos_remove(request.path) != 0)
            report_failure("Unable to delete " + shown_path(path) + " (" + std::strerror(errno) +
                               "), it will be answered again",
                           EXIT_REQUEST_KEPT);
    } else if (!new_atts(path, static_cast<uint16_t>(request.attribute | MSG_ATTR_RECEIVED))) {
        report_failure(
            "Unable to mark " + shown_path(path) + " as received, it will be answered again",
            EXIT_REQUEST_KEPT);
    }
}

}  // namespace

void finish_requests(const std::vector<AnsweredRequest>& answered)
{
    // With nothing answered the function returns before areas_saved, so the list is not written
    // either.
    if (answered.empty() || !areas_saved())
        return;
    // A failure with one request is reported and the loop goes on to the next.
    for (const AnsweredRequest& request : answered)
        remove_request(request);
}
