// A TIC that failed a check.
#pragma once

// Reports `err` with Error and renames the TIC to ".BAD" (".BA1" ... ".BA9", ".B10" ... when
// that name is taken), readable by its owner and group only (TIC_FILE_PERMS); a mode that
// cannot be changed is shown and logged. Returns 1 when renamed, 0 when no free name was found or
// the rename failed (reported; the TIC then stays under its name).
int tic_fail(const char* tic_path);
