// Bringing a tossed file into its area: the destination, the move, the list entry.
#pragma once

#include <cstddef>
#include <string>

#include "core/area.h"
#include "core/tic_file.h"
#include "tic/toss_progress.h"

// Capacity of the buffers that hold a placed file's path.
constexpr std::size_t TOSS_PATH_SIZE = 128;

// Chooses where the TIC's file goes: `area`'s directory, or cf.holding_dir for a pass-through
// area, under the TIC's whole file name (full_file_name); stores the path in `toss->dest`, and the
// file's list entry (none for a pass-through area) and the RA database's sizes in `toss`. Returns
// 1, or 0 with `err` set (and reported) when a file of that name is there already (in any letter
// case) and the area does not allow replacing it. Changes nothing on disk.
int choose_destination(TicFile* tic, AreaRecord* area, TossProgress* toss);

// Brings the file from the inbound directory to `toss.dest` (replacing a file there) and
// enters it in the area's list and RA database. With `resuming` (an earlier run began this
// toss and was cut short) a file no longer in the inbound counts as moved when it is at its
// destination, an entry the list holds already is not added again, the RA database is first
// cut back to the sizes the toss recorded, and the temporary files of a copy or a list rewrite
// that the earlier run began are deleted. Returns 1 when the file is in place and
// listed; 0 with `err` set when it could not be moved; -1 when the list could not be written
// (reported by toss_write_failed).
int move_attach(TicFile* tic, AreaRecord* area, const TossProgress& toss, bool resuming);
