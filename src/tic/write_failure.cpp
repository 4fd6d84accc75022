#include "tic/write_failure.h"

#include <cstring>

#include "log/log.h"
#include "screen/window_output.h"
#include "system/run_result.h"
#include "system/shown_text.h"

namespace {

const char* shown_note = "The TIC is kept for the next run";
const char* logged_note = "TIC kept";

}  // namespace

void toss_write_failed(const std::string& text, int error)
{
    std::string line = text + " (" + std::strerror(error) + ")";
    winPrintf(" Error : %s\n %s\n", shown_text(line).c_str(), shown_note);
    log_print(("ERROR : " + line + "; " + logged_note).c_str(), LOG_ERROR);
    note_run_failure(EXIT_TIC_KEPT, line);
}

void set_write_failure_note(const char* shown, const char* logged)
{
    shown_note = shown;
    logged_note = logged;
}
