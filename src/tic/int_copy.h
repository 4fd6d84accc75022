// Moving a placed file into its directory, within or across file systems.
#pragma once

#include "dosfs/dos_resolve.h"

// Moves `source` to `destination`, replacing an existing destination. Within one file system
// it renames; across file systems it copies with copy_across and deletes the source. Returns
// 1 on success, 0 on failure (the source stays). Ends the run with code 2 when the target
// file system is full (see copy_across).
int int_copy(const char* source, const char* destination);
// int_copy onto a destination the caller has looked up already (dos_lookup), so that it is
// not looked up again.
int int_copy(const char* source, const DosPath& destination);

// Copies `source` into a temporary file beside `destination` and renames that into place, so
// the destination never holds a partial copy. Returns 1 on success, 0 when a file cannot be
// opened or the copy cannot be put in place (nothing is left behind). When a write fails
// (target full) it deletes the partial copy, prints "Out of drive space on target drive" and
// ends the run with code 2; the source is never touched.
int copy_across(const char* source, const char* destination);
