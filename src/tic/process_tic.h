// The checks of one TIC and the placement of its file.
#pragma once

#include "core/tic_file.h"

// Checks one TIC (`tic_path` is its full path) and places its file. Returns 1 when the file
// was accepted, 0 when a check failed (tic_fail has then reported it and renamed the TIC).
int process_tic(TicFile* tic, const char* tic_path);
