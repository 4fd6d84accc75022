#include "tic/toss.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/config.h"
#include "dosfs/dos_entries.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_path.h"
#include "dosfs/dos_resolve.h"
#include "dosfs/find.h"
#include "log/log.h"
#include "report/report.h"
#include "screen/window_output.h"
#include "system/run_result.h"
#include "system/shown_text.h"
#include "tic/file_wait.h"
#include "tic/process_tic.h"
#include "tic/retoss.h"
#include "tic/tic_read.h"
#include "tic/toss_progress.h"
#include "tic/toss_summary.h"
#include "tic/write_failure.h"

namespace {

// Room for the inbound directory joined with the longest name a directory search returns.
constexpr std::size_t TIC_PATH_SIZE = sizeof cf.inbound_dir + sizeof FindRecord::name;

// Shows the TIC's main fields in the body window.
void show_tic(const TicFile* tic)
{
    char from[64];
    winPrintf("    File : %s\n", shown_text(tic->full_file_name).c_str());
    winPrintf("    Area : %s\n", shown_text(tic->area_tag).c_str());
    winPrintf("    From : %s\n", addr2str(from, &tic->from, 1));
    winPrintf("    Desc : %s\n", shown_text(tic->file_desc).c_str());
}

// Logs the TIC's fields, each at its own detail level.
void log_tic(const TicFile* tic)
{
    char text[300];
    char addr[64];
    snprintf(text, sizeof text, "File : %s", tic->full_file_name.c_str());
    log_print(text, LOG_FILE);
    snprintf(text, sizeof text, "Desc : %s", tic->file_desc);
    log_print(text, LOG_DESC);
    snprintf(text, sizeof text, "Area : %s", tic->area_tag);
    log_print(text, LOG_AREA);
    snprintf(text, sizeof text, "From : %s", addr2str(addr, &tic->from, 1));
    log_print(text, LOG_FROM);
    snprintf(text, sizeof text, "Orig : %s", addr2str(addr, &tic->origin, 1));
    log_print(text, LOG_ORIGIN);
    snprintf(text, sizeof text, "CRC  : %lX", static_cast<unsigned long>(tic->crc));
    log_print(text, LOG_CRC);
    if (!tic->full_replaces_name.empty()) {
        snprintf(text, sizeof text, "Replaces : %s", tic->full_replaces_name.c_str());
        log_print(text, LOG_REPLACE);
    }
}

// What the toss of one run keeps across its TICs.
struct TossRun {
    int wait_hours = 0;  // how long a TIC waits for its file
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    TossSummary summary;
};

// Shows the TIC's wait again, for a TIC that an earlier run logged waiting: this run counts it
// only.
void show_still_waiting(const TicFile* tic)
{
    winPrintf("    Waiting for %s\n", shown_text(tic->full_file_name).c_str());
}

// Reads, shows, checks and places the TIC `name` of the inbound directory; `resume` when an
// earlier run began it. Returns false when a write failed and the toss has to stop.
bool toss_one(const char* name, const TossProgress* resume, TossRun* run)
{
    char tic_path[TIC_PATH_SIZE];
    dircat(tic_path, cf.inbound_dir, name);
    const int fd = dos_open_fd(tic_path, O_RDONLY);
    if (fd < 0) {
        winPrintf("Unknown error opening TIC file!!\n");
        end_run(EXIT_FAILED, "Unable to open " + shown_path(tic_path));
    }
    winClear();
    winPrintf("\nProcessing %s\n", shown_text(name).c_str());

    // The inbound's TICs are regular files (a search finds no others).
    TicBytes bytes;
    TicFile* tic = read_tic(fd, TicSource::regular_file, &bytes);
    close(fd);
    show_tic(tic);

    if (!resume && waiting_logged_name(name) && tic_still_waits(tic, tic_path, run->wait_hours) &&
        waiting_logged(name, tic_path)) {
        show_still_waiting(tic);
        free_tic(tic);
        ++run->summary.waiting;
        return true;
    }
    int result;
    {
        // The TIC's log lines go out together once it is done.
        LogBatch log_batch;
        log_print(name, LOG_ALWAYS);
        log_tic(tic);
        result = process_tic(tic, name, tic_path, resume, run->wait_hours, bytes, &run->summary);
    }
    free_tic(tic);
    if (result < 0)
        return false;
    if (result == TIC_WAITING) {
        // Noted once its lines are in the log: a kill in between logs it again, never not.
        waiting_note(name, tic_path);
        ++run->summary.waiting;
        return true;
    }
    if (result == 0)
        ++run->summary.bad;
    // A failed TIC has been renamed (or, without a free name, must stay as it is).
    if (result > 0 && dos_remove(tic_path) != 0) {
        toss_write_failed("Unable to delete " + shown_path(tic_path), errno);
        return false;
    }
    return progress_end_tic(result == 0) == 1;
}

// True when the TIC at `tic_path` is the one `pending` began: a record of an earlier version
// names no identity, any TIC of its name is; else the size and CRC of its bytes are the same.
bool same_tic(const TossProgress* pending, const char* tic_path)
{
    if (!pending->planned)
        return true;
    const int fd = dos_open_fd(tic_path, O_RDONLY);
    if (fd < 0)
        return false;
    TicBytes bytes;
    free_tic(read_tic(fd, TicSource::regular_file, &bytes));
    close(fd);
    return bytes.size == pending->tic_size && bytes.crc == pending->tic_crc;
}

// Finishes the toss that an earlier run began and did not end. Returns false when that failed
// and the toss has to stop.
bool finish_pending_toss(TossRun* run)
{
    const TossProgress* pending = progress_pending();
    if (!pending)
        return true;
    char tic_path[TIC_PATH_SIZE];
    dircat(tic_path, cf.inbound_dir, pending->tic_name.c_str());
    // Its TIC gone, the earlier run had finished it; another TIC of its name came since.
    if (!dos_exists(tic_path) || !same_tic(pending, tic_path)) {
        progress_forget();
        return true;
    }
    std::string name = pending->tic_name;
    return toss_one(name.c_str(), pending, run);
}

// Shows and logs how many TICs wait for their files, when any do.
void report_waiting(const TossRun& run)
{
    int waiting = run.summary.waiting;
    if (waiting == 0)
        return;
    char text[64];
    if (waiting == 1)
        snprintf(text, sizeof text, "1 TIC waiting for its file");
    else
        snprintf(text, sizeof text, "%d TICs waiting for their files", waiting);
    winPrintf("%s\n", text);
    log_print(text, LOG_ALWAYS);
}

// Shows and logs what the toss did, in one line.
void report_summary(const TossRun& run)
{
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - run.start;
    std::string line = summary_line(run.summary, took.count());
    winPrintf("%s\n", line.c_str());
    log_print(line.c_str(), LOG_ALWAYS);
}

}  // namespace

void tic_toss(int wait_hours, bool retoss)
{
    TossRun run;
    run.wait_hours = wait_hours;
    if (!progress_open())
        return;
    // What a killed run entered in the reports goes out before anything is tossed.
    finish_pending_reports();
    waiting_open();
    if (!finish_pending_toss(&run))
        return;
    if (retoss)
        run.summary.retossed = retoss_bad_tics();
    char pattern[TIC_PATH_SIZE];
    dircat(pattern, cf.inbound_dir, INBOUND_TIC_PATTERN);
    FindRecord found;
    if (tmlFindFirst(pattern, &found, TML_FIND_NAMES) != 0) {
        waiting_close();
        // The entries of the TICs the record holds are of finished tosses.
        progress_clear();
        winPrintf("No TIC files to process\n");
        return;
    }
    do
        if (!toss_one(found.name, nullptr, &run))
            return;
    while (tmlFindNext(&found) == 0);
    waiting_close();
    // Every entry of the record is of a finished toss: it is emptied once for the run.
    if (!progress_clear())
        return;
    report_waiting(run);
    report_summary(run);
    winPrintf("Tic processing done.\n");
}
