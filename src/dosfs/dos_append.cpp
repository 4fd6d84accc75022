#include "dosfs/dos_append.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "dosfs/dos_open.h"

namespace {

constexpr int APPEND_FLAGS = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;

// Appends `size` bytes to the open `fd` in one write and closes it; dos_append's result. A
// write cut short (a full disk) is cut off again, so the file never keeps part of the bytes.
int append_and_close(int fd, const char* data, std::size_t size)
{
    int result = dos_append_kept(fd, data, size);
    int saved = errno;
    bool closed = close(fd) == 0;
    if (result != 0) {
        errno = saved;
        return result;
    }
    return closed ? 0 : DOS_APPEND_WRITE_FAILED;
}

}  // namespace

int dos_append(const std::string& path, const char* data, std::size_t size)
{
    int fd = dos_open(path, APPEND_FLAGS);
    if (fd < 0)
        return DOS_APPEND_OPEN_FAILED;
    return append_and_close(fd, data, size);
}

int dos_append(const DosPath& path, const char* data, std::size_t size)
{
    int fd = dos_open_append(path);
    if (fd < 0)
        return DOS_APPEND_OPEN_FAILED;
    return append_and_close(fd, data, size);
}

int dos_append_fd(int fd, const char* data, std::size_t size)
{
    return append_and_close(fd, data, size);
}

int dos_open_append(const DosPath& path, struct stat* st)
{
    int fd = open(path.real.c_str(), APPEND_FLAGS, 0666);
    if (fd < 0)
        return -1;
    if (st && fstat(fd, st) != 0) {
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

int dos_append_kept(int fd, const char* data, std::size_t size)
{
    ssize_t written = write(fd, data, size);
    if (written == static_cast<ssize_t>(size))
        return 0;
    int saved = written < 0 ? errno : ENOSPC;
    if (written > 0) {
        off_t end = lseek(fd, 0, SEEK_CUR);
        if (end >= written && ftruncate(fd, end - written) != 0)
            saved = errno;
    }
    errno = saved;
    return DOS_APPEND_WRITE_FAILED;
}
