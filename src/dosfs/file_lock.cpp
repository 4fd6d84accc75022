#include "dosfs/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "dosfs/dos_resolve.h"

LockTry FileLock::try_lock(const std::string& path)
{
    release();
    // Read access is all flock needs, so a lock file of another user can be locked too.
    // O_NONBLOCK: a FIFO in its place does not make the open wait.
    int fd = open(dos_resolve(path).c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                  0666);
    if (fd < 0)
        return LockTry::failed;
    int locked;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        fd_ = fd;
        return LockTry::taken;
    }
    int saved = errno;
    close(fd);
    errno = saved;
    return saved == EWOULDBLOCK ? LockTry::busy : LockTry::failed;
}

void FileLock::release()
{
    if (fd_ < 0)
        return;
    // Closing the only descriptor of the open file drops its flock.
    close(fd_);
    fd_ = -1;
}
