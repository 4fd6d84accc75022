// The checks of one TIC and the placement of its file.
#pragma once

#include "core/tic_file.h"
#include "tic/tic_read.h"
#include "tic/toss_progress.h"
#include "tic/toss_summary.h"

// The result of process_tic for a TIC left in the inbound because its file has not come yet.
constexpr int TIC_WAITING = 2;

// True when process_tic would leave the TIC waiting for its file (see file_wait.h): its sender,
// password and area pass the checks, without creating an area, and its file is still to come.
// Changes nothing.
bool tic_still_waits(const TicFile* tic, const char* tic_path, int wait_hours);

// Checks one TIC (`tic_name` in the inbound directory, `tic_path` its full path), places its
// file and forwards it, recording its progress as toss_progress.h describes. With `resume`,
// an earlier run began this toss: it is finished from where the record says. A TIC whose file
// is not in the inbound waits for it up to `wait_hours` hours (see file_wait.h); `bytes` are the
// size and CRC of the TIC's bytes, recorded as its identity. Returns 1 when
// the file was accepted; TIC_WAITING when the TIC waits (shown and logged, nothing changed); 0
// when a check failed (tic_fail has then reported it and renamed the TIC); -1 when a write
// failed (reported, the TIC kept for the next run). An accepted file is added to `summary`: its
// area, its size and the systems it was sent to.
int process_tic(TicFile* tic, const char* tic_name, const char* tic_path,
                const TossProgress* resume, int wait_hours, const TicBytes& bytes,
                TossSummary* summary);
