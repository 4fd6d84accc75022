// The dupe database: per area a text file "<tag>.DUP" in cf.dupe_dir of every file that
// passed through the area, one line "NAME CRC STAMP" per file ("%s %lX %lX"), oldest first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// One line of a dupe file in memory. Entries are allocated with new and released with delete.
struct DupeEntry {
    std::string file_name;
    uint32_t crc = 0;
    uint32_t stamp = 0;  // when the line was written, seconds since 1970
    DupeEntry* next = nullptr;
};

// Returns the entries of the dupe file in file order, or null when it cannot be opened or holds
// none. Blank lines are skipped; numbers that a damaged line lacks are 0; lines are cut as
// DupeReader::next cuts them (the rest of a longer line is skipped), names kept whole.
DupeEntry* load_dupes(const std::string& path);
// As load_dupes; `*unreadable` tells whether the file exists but could not be opened or read to
// its end (the list is then null), so that a caller does not take it for an empty file. Only a
// regular file is read: anything else (a FIFO, a device, a directory) is unreadable, with errno
// as open_dupe_file sets it.
DupeEntry* load_dupes(const std::string& path, bool* unreadable);

// Opens the dupe file `path` for binary reading when it is a regular file; a FIFO or a device
// is never opened for reading, so a read can neither wait nor go on for ever. Returns the stream;
// null with `*missing` true when there is no such file, else with errno (EISDIR for a directory,
// EINVAL for anything else that is no regular file).
FILE* open_dupe_file(const std::string& path, bool* missing);

// Releases every entry of `list` (null is allowed).
void free_dupes(DupeEntry* list);

// Replaces the dupe file with the entries of `list` (atomically: a temporary file renamed over
// it) and releases every entry. Returns 1 on success, 0 when the file could not be written
// (it then keeps its old contents).
int write_dupes(DupeEntry* list, const std::string& path);
