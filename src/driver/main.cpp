// The program entry: start-up steps, then exactly one run mode.
#include <cstdlib>

#include "core/area.h"
#include "core/area_file.h"
#include "core/config.h"
#include "driver/check_config.h"
#include "driver/command_line.h"
#include "driver/maint_run.h"
#include "driver/run_lock.h"
#include "driver/run_mode.h"
#include "driver/screens.h"
#include "driver/startup_config.h"
#include "driver/startup_databases.h"
#include "dupe/dupe_check.h"
#include "hatch/hatch.h"
#include "log/error.h"
#include "log/log.h"
#include "manager/fen_mgr.h"
#include "manager/request_record.h"
#include "report/report.h"
#include "screen/window_output.h"
#include "screen/window_stack.h"
#include "system/run_result.h"
#include "tic/toss.h"

namespace {

[[noreturn]] void hatch_run()
{
    open_log();
    log_print("Hatching File", LOG_ALWAYS);
    open_heading(BANNER, "Hatch\n");
    open_body();
    winPrintf("\n");
    hatch({area_name, file, desc, replaces, desc_whole, long_desc});
    finish_dupe_files();
    close_reports();
    finish_run();
}

[[noreturn]] void normal_run()
{
    open_log();
    open_heading(BANNER, "Processing TK*.TIC files\n");
    open_body();
    alt_errstr[0] = '\0';
    // Before anything writes fendo.are: a cut step of the robot is judged by what it holds.
    finish_cut_requests();
    tic_toss(wait_hours, retoss != 0);
    finish_dupe_files();
    winCloseAll();

    if (mgr_enabled) {
        open_heading(BANNER, "Processing netmail messages\n");
        open_body();
        fen_mgr();
        winCloseAll();
    }

    close_reports();
    if (areas_changed && !save_areas(areas)) {
        log_print("ERROR : Unable to write fendo.are, its changes of this run are lost", LOG_ERROR);
        note_run_failure(EXIT_DATABASE_KEPT, "Unable to write fendo.are");
    }
    finish_run();
}

}  // namespace

int main(int argc, char** argv)
{
    cmd_line(argc, argv);
    require_config();
    // Held to the end of the process, whatever the mode: the databases are read under it.
    hold_run_lock();
    load_config();
    check_config();
    load_databases();
    init_reports();

    if (hatch_mode)
        hatch_run();
    if (maint_mode)
        maint_run();
    normal_run();
}
