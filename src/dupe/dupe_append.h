// Appending to the dupe files of a run through descriptors kept open: a toss appends one line
// per TIC, mostly to files it appended to before, and spares an open and a close for each.
#pragma once

#include <cstddef>
#include <string>

#include "dosfs/dos_append.h"
#include "dosfs/dos_resolve.h"

// Most dupe files kept open at once; the one used longest ago is closed to make room.
constexpr std::size_t DUPE_FILES_KEPT_OPEN = 64;

// Appends `size` bytes to the dupe file `file` (created when missing) in one write, as
// dos_append does and with its results, through the descriptor kept for it. A kept descriptor
// whose file is no longer the one the name stands for (renamed away, deleted or replaced by
// another program) is closed and the name opened again, so the bytes go to the file named.
// A close that fails (of that descriptor, or of the one closed to make room) fails the append
// with DOS_APPEND_WRITE_FAILED and its errno: what went through it may be lost.
int append_to_dupe_file(const DosPath& file, const char* data, std::size_t size);

// Closes the descriptor kept for the dupe file `real` (a path as dos_resolve gives it), if any,
// before the file is rewritten or after an append to it failed; a failure to close is ignored
// (the file's contents are taken as unknown anyway).
void drop_dupe_descriptor(const std::string& real);

// Closes every kept descriptor, at the end of the run. Returns true; false with errno and the
// dupe file's path in `failed` when a close failed (what went through it may be lost); the
// others are closed all the same.
bool close_dupe_files(std::string* failed);
