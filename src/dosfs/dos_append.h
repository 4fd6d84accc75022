// Appending to files by DOS path (any letter case), each append in one write.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "dosfs/dos_resolve.h"

// Appends `size` bytes to the file `path` (created when missing; found in any letter case) in
// one write, so that a reader never sees part of them; a write cut short is cut off again. Returns
// 0; DOS_APPEND_OPEN_FAILED when the file cannot be opened or created, DOS_APPEND_WRITE_FAILED when
// the bytes could not all be written; errno tells why.
constexpr int DOS_APPEND_OPEN_FAILED = 1;
constexpr int DOS_APPEND_WRITE_FAILED = 2;
int dos_append(const std::string& path, const char* data, std::size_t size);
// dos_append onto a looked-up path, created under `path.real` when missing: no second lookup.
int dos_append(const DosPath& path, const char* data, std::size_t size);

// Appends `size` bytes to the open `fd` (opened with O_APPEND) in one write and closes it, with
// dos_append's results; a write cut short is cut off again.
int dos_append_fd(int fd, const char* data, std::size_t size);

// Opens the file `path` (any letter case) for appending as dos_append does, created under
// `path.real` when missing, and leaves it open: for a caller that appends to it again and again.
// The open file's stat goes into `st`, when given. Returns the descriptor (O_APPEND,
// close-on-exec), or -1 with errno.
int dos_open_append(const DosPath& path, struct stat* st = nullptr);
// Appends `size` bytes to the open `fd` (opened with O_APPEND) in one write and leaves it open,
// with dos_append's results; a write cut short is cut off again.
int dos_append_kept(int fd, const char* data, std::size_t size);
