// The inbound toss: every TIC of the inbound directory is checked, its file placed in its
// area, and the TIC deleted; a TIC that fails a check is kept under a ".BAD" name.
#pragma once

#include "core/file_name_rule.h"

// Finishes the toss an earlier run left unfinished (see toss_progress.h), then, with `retoss`,
// gives the .BAD TICs whose files are there their TIC names back (see retoss.h), then
// processes every *.TIC of cf.inbound_dir in name order, showing and logging each one. Stops
// at the first write that fails (reported, exit code 4 recorded for the run): that TIC and the
// ones after it stay for the next run. A TIC whose file has not come yet stays in the inbound
// for up to `wait_hours` hours (see file_wait.h), logged by the first run that finds it
// waiting only; before "Tic processing done." the toss says how many wait ("1 TIC waiting for
// its file", "N TICs waiting for their files") and what it did, in one line on the screen and
// in the log (see toss_summary.h; with `retoss` it counts the TICs renamed). No result; ends
// the run with code 1 when a TIC cannot be opened.
void tic_toss(int wait_hours, bool retoss);
