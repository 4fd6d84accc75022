// Deleting, renaming, sizing and cutting files, and creating directories, by DOS path (any
// letter case).
#pragma once

#include <string>

#include "dosfs/dos_resolve.h"

// Deletes a file (not a directory). Returns 0 on success, -1 with errno on failure.
int dos_remove(const std::string& path);

// Renames a file within one file system; an existing `to` (in any letter case) is replaced.
// Returns 0 on success, -1 with errno (EXDEV across file systems) on failure.
int dos_rename(const std::string& from, const std::string& to);
// dos_rename onto a looked-up path `to.real`: no second lookup of the target.
int dos_rename(const std::string& from, const DosPath& to);

// Gives the file at the real path `from` the real path `to` when no entry has exactly that
// name, in one step: the old name is gone the moment the new one is there. A file system
// without that rename gets a hard link (which also claims only a free name) and the old name
// removed after it. Returns 0, or -1 with errno (EEXIST when `to` exists; `from` is then kept).
int rename_no_replace(const std::string& from, const std::string& to);
// Renames the file `from` (any letter case) to `to`, a name that no entry has in any letter
// case, as rename_no_replace does. Returns 0, or -1 with errno (EEXIST when an entry has the
// name in some letter case; `from` is then kept).
int dos_rename_new(const std::string& from, const std::string& to);

// Creates one directory (its parent must exist). Returns 0 on success, also when the directory
// exists already; -1 with errno on failure (EEXIST when a file of that name is in the way).
int dos_mkdir(const std::string& path);

// Size of an existing file in bytes, or -1 when it cannot be found or is a directory.
long long dos_file_size(const std::string& path);

// Cuts an existing file (any letter case) to `size` bytes when it is longer. Returns 0 on
// success, also when it is not longer; -1 with errno when it cannot be found or cut.
int dos_truncate(const std::string& path, long long size);
