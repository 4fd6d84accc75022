// The file layer: DOS paths on a case-sensitive Linux file system.
//
// Paths from the databases, TICs and templates use '\' or '/' as separators. Every lookup of
// an existing file or directory matches each path component exactly first, then without
// regard to case. Creating a file whose name exists in another case reuses the existing name.
// Every subsystem opens, creates, renames and deletes files through these calls only.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The path as the operating system sees it: separators turned into '/', and every component
// that exists on disk in some letter case replaced by its real name (the exact name first, else
// the first match in byte order). "." and ".." are kept; from the first component that does
// not exist (yet) on, the rest is kept as given. "" stays "". Never fails.
std::string dos_resolve(const std::string& path);

// A path looked up once, for a caller that goes on to use the same file more than once.
struct DosPath {
    std::string real;     // as dos_resolve gives it
    bool exists = false;  // it named an existing file or directory when it was looked up
    bool entry = false;   // an entry had the name (existing, or a link to nothing)
};

// Resolves `path` as dos_resolve does and tells whether the result exists (following links);
// fills `st` when given and the path exists. Costs one lstat when `path` exists as given.
// Never fails ("" does not exist).
DosPath dos_lookup(const std::string& path, struct stat* st = nullptr);

// True when two file names are equal without regard to (ASCII) letter case.
bool dos_name_equal(std::string_view a, std::string_view b);

// True when `path` names an existing file or directory (any letter case).
bool dos_exists(const std::string& path);

// True when `path` names an existing directory (any letter case).
bool dos_is_dir(const std::string& path);

// fopen on the resolved path ("r", "w", "a", each with an optional '+'; "wx" fails with
// EEXIST when the file exists). A mode with 'b' is binary. A mode without 'b' is DOS text
// mode: writes turn "\n" into "\r\n", reads turn "\r\n" into "\n" (a lone "\n" is read as
// is); fseek and ftell then count raw bytes of the file (see text_stream.h). A file that the
// call creates gets the permission bits `perms` less the umask. Returns the stream, or null
// with errno set on failure.
FILE* dos_fopen(const std::string& path, const char* mode, mode_t perms = 0666);

// open(2) of the file `path` (any letter case) for reading with `flags` (O_RDONLY and flags
// that create nothing), for callers that read without a stream. Returns the descriptor, or -1
// with errno.
int dos_open_fd(const std::string& path, int flags);

// Creates `path` as a new empty file under exactly its last name as given (the directory part
// is resolved), for callers that have already made sure no other-case name exists: it spares
// the directory scan that a new name otherwise costs. Returns the file open as a stream of
// `mode` ("w" text or "wb") with the permission bits `perms` less the umask, or null with
// errno (EEXIST when that exact name exists). The path on disk that it was created under (the
// real names) goes to `real`, when given.
FILE* dos_create_exact(const std::string& path, const char* mode, mode_t perms = 0666,
                       std::string* real = nullptr);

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

// Closes a FILE* from dos_fopen; for use with std::unique_ptr.
struct FileCloser {
    void operator()(FILE* f) const;
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// A new anonymous file in the system's temporary directory, open for binary reading and
// writing; it disappears when closed. Returns the stream, or null with errno on failure.
FILE* dos_tmpfile();

// Deletes a file (not a directory). Returns 0 on success, -1 with errno on failure.
int dos_remove(const std::string& path);

// Renames a file within one file system; an existing `to` (in any letter case) is replaced.
// Returns 0 on success, -1 with errno (EXDEV across file systems) on failure.
int dos_rename(const std::string& from, const std::string& to);
// dos_rename onto a looked-up path `to.real`: no second lookup of the target.
int dos_rename(const std::string& from, const DosPath& to);

// Creates one directory (its parent must exist). Returns 0 on success, also when the directory
// exists already; -1 with errno on failure (EEXIST when a file of that name is in the way).
int dos_mkdir(const std::string& path);

// Size of an existing file in bytes, or -1 when it cannot be found or is a directory.
long long dos_file_size(const std::string& path);

// Cuts an existing file (any letter case) to `size` bytes when it is longer. Returns 0 on
// success, also when it is not longer; -1 with errno when it cannot be found or cut.
int dos_truncate(const std::string& path, long long size);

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

// What a ReplacementFile replaces and what the new file keeps of the old one.
enum class Replacing {
    // The file that `path` names, symbolic links followed: the temporary file is made in that
    // file's directory and renamed over it, so the links stay links. The new file gets the old
    // one's owner, group and mode. When the owner cannot be given (a user other than root
    // cannot give a file away) the replacement fails with EPERM and the old file stays; when
    // only the group cannot be kept (the owner is the running user, who is not a member of the
    // file's group) the new file gets the group that a new file there gets, with the old mode.
    linked_file,
    // The name itself, as rename replaces it (a link too): the new file belongs to the running
    // user and gets the old file's mode (links followed).
    name,
};

// A file that replaces `path` as a whole: written to a temporary file and renamed over the
// file it replaces by commit(), so a crash or a full disk never leaves it half written.
// Without commit() the temporary file is deleted and the old file stays as it was. A new file
// gets the permissions that fopen gives one. The permission bits are then limited to `allowed`.
class ReplacementFile {
public:
    // Opens the temporary file; mode is "wb" or "w" (text). ok() tells whether it opened;
    // errno says why not.
    ReplacementFile(const std::string& path, const char* mode,
                    Replacing what = Replacing::linked_file, mode_t allowed = 07777);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool ok() const { return file_ != nullptr; }
    FILE* get() const { return file_; }
    // The path of the temporary file ("" once it is committed or removed).
    const std::string& temp_path() const { return temp_; }
    // Flushes, checks for write errors, syncs to disk, closes and renames over the target.
    // Returns 1 on success, 0 on failure with errno (the target is then unchanged and the
    // temporary file removed). Only the first call can succeed.
    int commit();
    // Finishes the file as commit() does, but gives it the new name `name` in the directory of
    // the file it stands in for, never replacing a file: a reader that takes files by name sees
    // it only once it is complete. The temporary name goes in the same step (one rename; a
    // hard link, then its removal, on a file system without that rename). Returns 1 on success; 0
    // with EEXIST when a file has exactly that name (the finished file is kept for a call with
    // another name); 0 with another errno when it could not be written or named (the temporary file
    // is then removed).
    int commit_new(const std::string& name);

private:
    // Flushes and syncs the temporary file; false with errno on any write error.
    bool flush_to_disk();
    // Flushes, syncs and closes the temporary file; false with errno (and the temporary file
    // removed) on any failure.
    bool close_written();

    std::string target_;
    std::string temp_;
    FILE* file_ = nullptr;
    int fd_ = -1;  // the temporary file's descriptor, owned by file_
};

// Deletes the temporary files that a ReplacementFile of `path` and `what` leaves when its
// process is killed before commit() (the name of the file it replaces followed by ".~" and six
// characters, beside that file). Returns how many were deleted.
int remove_replacement_leftovers(const std::string& path, Replacing what = Replacing::linked_file);

// Opens the file `path` (any letter case) for appending as dos_append does, created under
// `path.real` when missing, and leaves it open: for a caller that appends to it again and again.
// The open file's stat goes into `st`, when given. Returns the descriptor (O_APPEND,
// close-on-exec), or -1 with errno.
int dos_open_append(const DosPath& path, struct stat* st = nullptr);
// Appends `size` bytes to the open `fd` (opened with O_APPEND) in one write and leaves it open,
// with dos_append's results; a write cut short is cut off again.
int dos_append_kept(int fd, const char* data, std::size_t size);
// True when `real` (a path as dos_resolve gives it) names the file of device `dev` and inode
// `ino` now, links followed: it was not renamed away, deleted or replaced since.
bool dos_still_names(const std::string& real, dev_t dev, ino_t ino);
// As dos_open_regular_fd, but a name that is there as given and no link is opened at once, with
// O_NOFOLLOW, and told a regular file by the fstat of what was opened (no stat before): only a
// link, a name in another letter case or a missing one takes dos_open_regular_fd's way. A FIFO
// or a device of that name is opened without waiting (O_NONBLOCK, O_NOCTTY) and closed unread.
int dos_open_plain_fd(const std::string& path, int flags, DosFileType* type, struct stat* st,
                      std::string* missing_at = nullptr);
