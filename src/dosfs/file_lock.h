// An exclusive lock on a file, held by the kernel (flock): it ends when its holder releases it,
// closes the file or ends in any way, so a killed process leaves no lock behind.
#pragma once

#include <string>

// What FileLock::try_lock found.
enum class LockTry {
    taken,   // the lock is ours now
    busy,    // another open file of it holds the lock
    failed,  // the file could not be opened or created, or not locked (errno tells why)
};

// Holds the lock on one file while the object lives. The file itself is left in place: it is
// created when missing and never truncated or deleted, so every holder locks the same file.
class FileLock {
public:
    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens `path` (any letter case; created when missing) and takes its lock without
    // waiting. Returns taken, busy (the file is closed again) or failed with errno; a lock
    // already held by this object is released first.
    LockTry try_lock(const std::string& path);
    // Releases the lock and closes the file; nothing happens when none is held.
    void release();
    // True while the lock is held.
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;  // the locked file, or -1
};
