#include "manager/finish_requests.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/area.h"
#include "core/area_file.h"
#include "core/config.h"
#include "core/node.h"
#include "core/node_file.h"
#include "log/log.h"
#include "screen/window_output.h"
#include "system/run_result.h"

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

// Writes the paused flags to fendo.nod when `record` changed one. False (reported) when it could
// not be written.
bool nodes_saved(const RequestRecord& record)
{
    if (record.nodes.empty() || write_node_pauses(nodes))
        return true;
    report_failure(std::string("Unable to write ") + NODE_FILE + " (" + std::strerror(errno) +
                       "), the requests stay for the next run",
                   EXIT_DATABASE_KEPT);
    return false;
}

}  // namespace

void finish_requests(std::vector<AnsweredRequest> answered, std::vector<std::string> replies)
{
    if (answered.empty() && replies.empty())
        return;
    RequestRecord record = make_request_record(std::move(answered), std::move(replies));
    if (!write_request_record(record)) {
        report_failure(std::string("Unable to write ") + REQUEST_RECORD_FILE + " (" +
                           std::strerror(errno) + "), the requests stay for the next run",
                       EXIT_REQUEST_KEPT);
        // Their changes must not reach fendo.are without their replies.
        areas_changed = 0;
        return;
    }
    if (!nodes_saved(record) || !areas_saved()) {
        areas_changed = 0;
        drop_request_record();
        return;
    }
    complete_request_record(record, false);
}
