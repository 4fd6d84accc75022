#include "tic/toss.h"

#include <cstdio>
#include <cstdlib>

#include "core/config.h"
#include "dosfs/dos_file.h"
#include "dosfs/dos_path.h"
#include "dosfs/find.h"
#include "log/log.h"
#include "screen/window_output.h"
#include "tic/process_tic.h"
#include "tic/tic_read.h"

namespace {

// Room for the inbound directory joined with the longest name a directory search returns.
constexpr std::size_t TIC_PATH_SIZE = sizeof cf.inbound_dir + sizeof FindRecord::name;

// Shows the TIC's main fields in the body window.
void show_tic(const TicFile* tic)
{
    char from[64];
    winPrintf("    File : %s\n", tic->file_name);
    winPrintf("    Area : %s\n", tic->area_tag);
    winPrintf("    From : %s\n", addr2str(from, &tic->from, 1));
    winPrintf("    Desc : %s\n", tic->file_desc);
}

// Logs the TIC's fields, each at its own detail level.
void log_tic(const TicFile* tic)
{
    char text[300];
    char addr[64];
    snprintf(text, sizeof text, "File : %s", tic->file_name);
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
    if (tic->replaces_name[0]) {
        snprintf(text, sizeof text, "Replaces : %s", tic->replaces_name);
        log_print(text, LOG_REPLACE);
    }
}

// Reads, shows, checks and places the TIC `name` of the inbound directory.
void toss_one(const char* name)
{
    char tic_path[TIC_PATH_SIZE];
    dircat(tic_path, cf.inbound_dir, name);
    FilePtr stream(dos_fopen(tic_path, "r"));
    if (!stream) {
        winPrintf("Unknown error opening TIC file!!\n");
        exit(1);
    }
    winClear();
    winPrintf("\nProcessing %s\n", name);
    log_print(name, LOG_ALWAYS);

    TicFile* tic = read_tic(stream.get());
    stream.reset();
    if (!tic)  // an empty file is a TIC without lines
        tic = new TicFile();

    show_tic(tic);
    log_tic(tic);
    // A failed TIC has been renamed (or, without a free name, must stay as it is).
    if (process_tic(tic, tic_path))
        dos_remove(tic_path);
    free_tic(tic);
}

}  // namespace

void tic_toss()
{
    char pattern[TIC_PATH_SIZE];
    dircat(pattern, cf.inbound_dir, "*.tic");
    FindRecord found;
    if (tmlFindFirst(pattern, &found, 0) != 0) {
        winPrintf("No TIC files to process\n");
        return;
    }
    do
        toss_one(found.name);
    while (tmlFindNext(&found) == 0);
    winPrintf("Tic processing done.\n");
}
