// A small file that records progress for the next run: read whole once, then appended to in
// single writes and emptied, through one descriptor kept open. A process that is killed
// leaves every completed write in the file, so the next run can read how far this one got.
#pragma once

#include <string>
#include <string_view>

class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Opens `path` (any letter case; created when missing) and reads what it holds. Returns
    // true, or false with errno when it cannot be opened or read.
    bool open(const std::string& path);
    // What the file held when it was opened.
    const std::string& held() const { return held_; }
    // Appends `text` in one write. Returns true when all of it was written, false with errno
    // (ENOSPC for a short write).
    bool append(std::string_view text);
    // Empties the file. Returns true on success, false with errno.
    bool clear();

private:
    int fd_ = -1;
    std::string held_;
};
