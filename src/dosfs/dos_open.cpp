#include "dosfs/dos_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dosfs/dos_path.h"
#include "dosfs/dos_resolve.h"
#include "dosfs/text_stream.h"

namespace {

// Open flags for an fopen mode, or -1 when the mode is not one.
int open_flags(const char* mode)
{
    int flags;
    switch (mode[0]) {
    case 'r': flags = O_RDONLY; break;
    case 'w': flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case 'a': flags = O_WRONLY | O_CREAT | O_APPEND; break;
    default: return -1;
    }
    if (strchr(mode, '+'))
        flags = (flags & ~O_ACCMODE) | O_RDWR;
    if (strchr(mode, 'x'))
        flags |= O_EXCL;
    return flags | O_CLOEXEC;
}

// Creates `path` exclusively with `perms` under exactly its last name; its directory is tried
// as given first and resolved only when it is not there as given. The path it was created
// under goes to `real`, when given. -1 with errno on failure.
int create_exact(const std::string& path, mode_t perms, std::string* real)
{
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    std::string created = dos_normalized(path);
    int fd = open(created.c_str(), flags, perms);
    std::string_view dir = path_prefix(path);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR) && !dir.empty()) {
        created = dos_resolve(std::string(dir)) + std::string(path_name(path));
        fd = open(created.c_str(), flags, perms);
    }
    if (fd >= 0 && real)
        *real = created;
    return fd;
}

}  // namespace

FILE* dos_stream_on(int fd, const char* mode)
{
    bool binary = strchr(mode, 'b') != nullptr;
    FILE* f = binary ? fdopen(fd, mode) : text_stream_open(fd, mode);
    if (!f) {
        int saved = errno;
        close(fd);
        errno = saved;
    }
    return f;
}

int dos_open(const std::string& path, int flags, mode_t perms)
{
    std::string norm = dos_normalized(path);
    // A name that a kept listing lacks is most likely missing as given too: it is looked up.
    if (!(flags & O_EXCL) && !dos_listed_as_missing(norm)) {
        int fd = open(norm.c_str(), flags & ~O_CREAT);
        if (fd >= 0)
            return fd;
    }
    return open(dos_resolve(path).c_str(), flags, perms);
}

FILE* dos_fopen(const std::string& path, const char* mode, mode_t perms)
{
    int flags = open_flags(mode);
    if (flags < 0) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = dos_open(path, flags, perms);
    if (fd < 0)
        return nullptr;
    return dos_stream_on(fd, mode);
}

int dos_open_fd(const std::string& path, int flags)
{
    return dos_open(path, (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_CLOEXEC);
}

FILE* dos_create_exact(const std::string& path, const char* mode, mode_t perms, std::string* real)
{
    int fd = create_exact(path, perms, real);
    if (fd < 0)
        return nullptr;
    return dos_stream_on(fd, mode);
}

void FileCloser::operator()(FILE* f) const
{
    if (f)
        fclose(f);
}

FILE* dos_tmpfile()
{
    return tmpfile();
}
