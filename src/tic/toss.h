// The inbound toss: every TIC of the inbound directory is checked, its file placed in its
// area, and the TIC deleted; a TIC that fails a check is kept under a ".BAD" name.
#pragma once

#include <cstddef>

#include "core/area.h"
#include "tic/tic_file.h"

// Capacity of the buffers that hold a placed file's path (`out_path` of move_attach).
constexpr std::size_t TOSS_PATH_SIZE = 128;

// Processes every *.TIC of cf.inbound_dir in name order, showing and logging each one.
// No result; ends the run with code 1 when a TIC cannot be opened.
void tic_toss();

// Checks one TIC (`tic_path` is its full path) and places its file. Returns 1 when the file
// was accepted, 0 when a check failed (tic_fail has then reported it and renamed the TIC).
int process_tic(TicFile* tic, const char* tic_path);

// Reports `err` with Error and renames the TIC to ".BAD" (".BA1" ... ".BA9", ".B10" ... when
// that name is taken). Returns 1 when renamed, 0 when no free name was found or the rename
// failed (reported; the TIC then stays under its name).
int tic_fail(const char* tic_path);

// Brings the TIC's file from the inbound directory into `area` (or into cf.holding_dir for a
// pass-through area) and enters it in the file list. The file is found in any letter case
// and takes the TIC's file_name in its new place, the name its list entry shows; an existing
// file of that name in another case keeps its name when the area allows replacing it. On
// success `out_path` (TOSS_PATH_SIZE bytes) holds the file's new full path; on failure it is
// "" and `err` is set.
void move_attach(TicFile* tic, AreaRecord* area, char* out_path);
