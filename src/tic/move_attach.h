// Bringing a tossed file into its area.
#pragma once

#include <cstddef>

#include "core/area.h"
#include "core/tic_file.h"

// Capacity of the buffers that hold a placed file's path (`out_path` of move_attach).
constexpr std::size_t TOSS_PATH_SIZE = 128;
// Brings the TIC's file from the inbound directory into `area` (or into cf.holding_dir for a
// pass-through area) and enters it in the file list. The file is found in any letter case
// and takes the TIC's file_name in its new place, the name its list entry shows; an existing
// file of that name in another case keeps its name when the area allows replacing it. On
// success `out_path` (TOSS_PATH_SIZE bytes) holds the file's new full path; on failure it is
// "" and `err` is set.
void move_attach(TicFile* tic, AreaRecord* area, char* out_path);
