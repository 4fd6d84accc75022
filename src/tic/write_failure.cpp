/*
 * Reports a failed write on the screen, in the log and as the run's failure;
 * set_write_failure_note replaces the shared note and exit code for later reports.
 */
#include "tic/write_failure.h"

#include <cstring>

#include "log/log.h"
#include "screen/window_output.h"
#include "system/run_result.h"
#include "system/shown_text.h"

namespace {

const char* shown_note = "The TIC is kept for the next run";
const char* logged_note = "TIC kept";
int failure_code = EXIT_TIC_KEPT;

}  // namespace

void toss_write_failed(const std::string& text, int error)
{
    // The reason comes from `error`, as the calls below may change errno.
    std::string line = text + " (" + std::strerror(error) + ")";
    winPrintf(" Error : %s\n %s\n", shown_text(line).c_str(), shown_note);
    log_print(("ERROR : " + line + "; " + logged_note).c_str(), LOG_ERROR);
    note_run_failure(failure_code, line);
}

void set_write_failure_note(const char* shown, const char* logged, int code)
{
    shown_note = shown;
    logged_note = logged;
    failure_code = code;
}
