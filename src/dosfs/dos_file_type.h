// What a DOS path names on disk, and opening only regular files: a FIFO or a device that a
// peer or a sysop put under a file's name is never read or waited for.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// A file's size as a 32-bit size field of the DOS records holds it: 0xFFFFFFFF for 4 GiB and
// more.
constexpr uint32_t dos_size_field(off_t size)
{
    return size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

// What a name stands for on disk, links followed.
enum class DosFileType {
    missing,      // nothing has that name (in any letter case)
    regular,      // a regular file
    directory,    // a directory
    fifo,         // a named pipe
    device,       // a character or block device
    socket,       // a socket
    broken_link,  // a symbolic link that leads to nothing
};

// Clears the permission bits of the file `path` (any letter case) that `allowed` does not hold.
// A symbolic link is not followed, and only a regular file is changed. Returns 0, also when
// no bit had to go; -1 with errno on failure (ELOOP for a link, EPERM when it is another
// user's file, EINVAL when it is no regular file).
int dos_limit_mode(const std::string& path, mode_t allowed);

// What `path` (any letter case) names, found with lstat and stat; the file is never opened.
// Never fails (an entry that cannot be examined counts as missing).
DosFileType dos_file_type(const std::string& path);

// True when `path` (any letter case) is itself a regular file: not a symbolic link (whatever
// it leads to), a directory, a FIFO or a device; its stat then goes into `st` when given.
// Never fails.
bool dos_is_plain_file(const std::string& path, struct stat* st = nullptr);

// Opens `path` (any letter case) for binary reading when it names a regular file. The type is
// looked at before the file is opened, and the open does not wait, so a FIFO or a device is
// never read. Returns the stream with `*type` regular; null with `*type` telling what the name
// is, or regular with errno set when a regular file could not be opened.
FILE* dos_open_regular(const std::string& path, DosFileType* type);
// Reads the whole of `path` (any letter case), in binary, when it names a regular file; opened
// as dos_open_regular opens it, so a FIFO or a device is never read. Returns the bytes; nothing
// with `*type` telling what the name is, or with `*type` regular and errno set when a regular
// file could not be opened or read.
std::optional<std::string> dos_read_regular(const std::string& path, DosFileType* type);
// As dos_open_regular, with open(2) `flags` (O_RDONLY, or O_RDWR or O_WRONLY with O_APPEND), as
// a descriptor: -1 where dos_open_regular gives null. The descriptor is left non-blocking, which
// does not change reads and writes of a regular file. `st` gets the open file's stat. When the
// name is missing, `missing_at` (when given) gets where it would be created, as dos_resolve
// gives it, so that a caller can create it without a second lookup.
int dos_open_regular_fd(const std::string& path, int flags, DosFileType* type, struct stat* st,
                        std::string* missing_at = nullptr);
// As dos_open_regular_fd, but a name that is there as given and no link is opened at once, with
// O_NOFOLLOW, and told a regular file by the fstat of what was opened (no stat before): only a
// link, a name in another letter case or a missing one takes dos_open_regular_fd's way. A FIFO
// or a device of that name is opened without waiting (O_NONBLOCK, O_NOCTTY) and closed unread.
int dos_open_plain_fd(const std::string& path, int flags, DosFileType* type, struct stat* st,
                      std::string* missing_at = nullptr);

// True when `real` (a path as dos_resolve gives it) names the file of device `dev` and inode
// `ino` now, links followed: it was not renamed away, deleted or replaced since.
bool dos_still_names(const std::string& real, dev_t dev, ino_t ino);
