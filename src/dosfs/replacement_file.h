// Replacing a file as a whole: the new file is written under a temporary name beside the old
// one and renamed over it, so that a reader sees the old file or the new one, never a mix.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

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
