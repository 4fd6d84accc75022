// What loading a database (fendo.are, fendo.nod) found: a database is used whole or not at all.
#pragma once

#include <cstdio>
#include <string>

#include "dosfs/dos_file_type.h"

struct DatabaseLoad {
    enum Status {
        loaded,       // read to its end (an empty file holds no records)
        missing,      // no file of that name: no records
        not_regular,  // the name is a directory, FIFO, device, socket or broken link
        unreadable,   // a regular file that could not be opened or read
        cut,          // the file ends inside a record (or its address list)
        bad_marker,   // an address list marker is neither 0 nor 1
        no_memory,    // memory ran out
    };
    Status status = loaded;
    DosFileType type = DosFileType::regular;  // not_regular: what the name is
    int error = 0;                            // unreadable: the errno
    long offset = -1;  // cut: where the cut record begins; bad_marker: where the marker is
    int marker = 0;    // bad_marker: the byte found
};

// True when the records loaded may be used: the file was read whole, or it is missing.
bool database_usable(const DatabaseLoad& load);
// Opens the database `path` (any letter case) for binary reading when it is a regular file.
// Returns the stream with `*load` loaded; null with `*load` missing, not_regular (and its type)
// or unreadable (and its errno).
FILE* open_database(const std::string& path, DatabaseLoad* load);
// Reads one fixed record of `size` bytes that begins at `offset`. Returns true when it was
// read whole; false at the end of the file, with `*load` cut when some of it was there and
// unreadable on a read error (`*load` stays loaded at a clean end).
bool read_database_record(FILE* file, void* record, std::size_t size, long offset,
                          DatabaseLoad* load);
