// The dupe files that is_dupe has read in this run, kept in memory so that each one is read
// only once and every later check is a look-up.
#pragma once

#include <string>

#include "dosfs/dos_resolve.h"
#include "dupe/dupe_index.h"

// What is known of one dupe file: the contents read once, plus every line appended since.
struct DupeFileMemory {
    DupeIndex entries;
    bool ends_open = false;  // the file's last line has no line end (an append starts one)
};

// The memory of the dupe file `file` (looked up by dos_lookup), read from the file at the first
// call of the run; a file that does not exist is empty. Returns null when the file exists but
// cannot be read or is no regular file (errno as open_dupe_file sets it), so that a FIFO or a
// device is never read. Paths that name the same file in another letter case share one memory.
DupeFileMemory* remember_dupe_file(const DosPath& file);

// Forgets the dupe file at `path` (after it was rewritten or an append failed), so the next
// remember_dupe_file reads it again, and closes the descriptor an append kept for it.
void forget_dupe_file(const std::string& path);
