// The checks of one TIC and the placement of its file.
#pragma once

#include "core/tic_file.h"
#include "tic/toss_progress.h"

// Checks one TIC (`tic_name` in the inbound directory, `tic_path` its full path), places its
// file and forwards it, recording its progress as toss_progress.h describes. With `resume`,
// an earlier run began this toss: it is finished from where the record says. Returns 1 when
// the file was accepted; 0 when a check failed (tic_fail has then reported it and renamed the
// TIC); -1 when a write failed (reported, the TIC kept for the next run).
int process_tic(TicFile* tic, const char* tic_name, const char* tic_path,
                const TossProgress* resume);
