/*
 * Builds one text for screen and run result; errno must still hold the failed operation's reason
 * when this is called.
 */
#include "maint/maint_failure.h"

#include <cerrno>
#include <cstring>

#include "dosfs/dos_path.h"
#include "screen/window_output.h"
#include "system/run_result.h"

void report_kept(const char* what, const std::string& path)
{
    std::string reason =
        std::string("Unable to ") + what + " " + shown_path(path) + ": " + std::strerror(errno);
    winPrintf("\nError : %s\n", reason.c_str());
    note_run_failure(EXIT_MAINT_KEPT, reason);
}
