/*
 * Loads a progress file into memory on opening, then adds to it or empties it through the same
 * descriptor.
 */
#include "dosfs/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "dosfs/dos_resolve.h"

RecordFile::~RecordFile()
{
    if (fd_ >= 0)
        close(fd_);
}

bool RecordFile::open(const std::string& path)
{
    if (fd_ >= 0)
        close(fd_);
    held_.clear();
    // O_APPEND puts each write at the current end, so after clear the next one starts at byte 0,
    // not at the old offset.
    fd_ = ::open(dos_resolve(path).c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0)
        return false;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        held_.append(buffer, static_cast<std::size_t>(got));
    }
}

bool RecordFile::append(std::string_view text)
{
    ssize_t written = write(fd_, text.data(), text.size());
    if (written == static_cast<ssize_t>(text.size()))
        return true;
    // A short write sets no errno itself.
    if (written >= 0)
        errno = ENOSPC;
    return false;
}

bool RecordFile::clear()
{
    return ftruncate(fd_, 0) == 0;
}
