#include "tic/write_failure.h"

#include <cstring>

#include "log/log.h"
#include "log/run_result.h"
#include "screen/window_output.h"
#include "system/shown_text.h"

void toss_write_failed(const std::string& text, int error)
{
    std::string line = text + " (" + std::strerror(error) + ")";
    winPrintf(" Error : %s\n The TIC is kept for the next run\n", shown_text(line).c_str());
    log_print(("ERROR : " + line + "; TIC kept").c_str(), LOG_ERROR);
    note_run_failure(EXIT_TIC_KEPT, line);
}
