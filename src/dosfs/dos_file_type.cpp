#include "dosfs/dos_file_type.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "dosfs/dos_open.h"
#include "dosfs/dos_resolve.h"

namespace {

// The type that a stat result tells.
DosFileType type_of(const struct stat& st)
{
    if (S_ISREG(st.st_mode))
        return DosFileType::regular;
    if (S_ISDIR(st.st_mode))
        return DosFileType::directory;
    if (S_ISFIFO(st.st_mode))
        return DosFileType::fifo;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return DosFileType::device;
    return DosFileType::socket;
}

// The type of the name that `found` (a dos_lookup of it, stat in `st`) stands for.
DosFileType type_found(const DosPath& found, const struct stat& st)
{
    if (found.exists)
        return type_of(st);
    // dos_lookup follows links: an entry that lstat sees but stat does not is a broken link.
    struct stat link;
    if (found.entry && lstat(found.real.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        return DosFileType::broken_link;
    return DosFileType::missing;
}

// Opens the real path `real` with `flags` and keeps it only when fstat shows a regular file,
// whose status goes into `st`. O_NONBLOCK keeps the open of a FIFO from waiting for the other
// side. -1 with errno otherwise: `*type` is left as it was when the open failed, else it tells
// what was opened (regular when fstat failed).
int open_if_regular(const std::string& real, int flags, DosFileType* type, struct stat* st)
{
    int fd = open(real.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    bool stated = fstat(fd, st) == 0;
    if (stated && S_ISREG(st->st_mode)) {
        *type = DosFileType::regular;
        return fd;
    }
    int saved = errno;
    *type = stated ? type_of(*st) : DosFileType::regular;
    close(fd);
    errno = saved;
    return -1;
}

}  // namespace

int dos_limit_mode(const std::string& path, mode_t allowed)
{
    int fd =
        open(dos_resolve(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    int result = fstat(fd, &st);
    if (result == 0 && !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        result = -1;
    }
    if (result == 0 && (st.st_mode & 07777 & ~allowed) != 0)
        result = fchmod(fd, st.st_mode & 07777 & allowed);
    int saved = errno;
    close(fd);
    errno = saved;
    return result;
}

DosFileType dos_file_type(const std::string& path)
{
    struct stat st;
    DosPath found = dos_lookup(path, &st);
    return type_found(found, st);
}

bool dos_is_plain_file(const std::string& path, struct stat* st)
{
    // A name there as given is told by its lstat alone.
    struct stat own;
    struct stat* info = st ? st : &own;
    std::string norm = dos_normalized(path);
    if (!norm.empty() && norm.back() != '/' && lstat(norm.c_str(), info) == 0)
        return S_ISREG(info->st_mode);
    DosPath found = dos_lookup(path);
    return found.exists && lstat(found.real.c_str(), info) == 0 && S_ISREG(info->st_mode);
}

int dos_open_regular_fd(const std::string& path, int flags, DosFileType* type, struct stat* st,
                        std::string* missing_at)
{
    DosPath found = dos_lookup(path, st);
    *type = type_found(found, *st);
    if (*type == DosFileType::missing && missing_at)
        *missing_at = found.real;
    if (*type != DosFileType::regular)
        return -1;
    // The name may have been replaced since the stat.
    return open_if_regular(found.real, flags, type, st);
}

FILE* dos_open_regular(const std::string& path, DosFileType* type)
{
    struct stat st;
    int fd = dos_open_regular_fd(path, O_RDONLY, type, &st);
    if (fd < 0)
        return nullptr;
    // O_NONBLOCK does nothing to the reads of a regular file (open(2)): it may stay set.
    return dos_stream_on(fd, "rb");
}

std::optional<std::string> dos_read_regular(const std::string& path, DosFileType* type)
{
    FilePtr file(dos_open_regular(path, type));
    if (!file)
        return std::nullopt;
    std::string text;
    char buffer[8192];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        text.append(buffer, n);
    if (std::ferror(file.get()))
        return std::nullopt;
    return text;
}

int dos_open_plain_fd(const std::string& path, int flags, DosFileType* type, struct stat* st,
                      std::string* missing_at)
{
    std::string norm = dos_normalized(path);
    if (norm.empty() || norm.back() == '/' || dos_listed_as_missing(norm))
        return dos_open_regular_fd(path, flags, type, st, missing_at);
    *type = DosFileType::missing;
    int fd = open_if_regular(norm, flags | O_NOFOLLOW, type, st);
    // A link, a name in another case, a missing one or one that cannot be opened as it is: the
    // lookup tells what it is, as it did before there was this shortcut.
    if (fd < 0 && *type == DosFileType::missing)
        return dos_open_regular_fd(path, flags, type, st, missing_at);
    return fd;
}

bool dos_still_names(const std::string& real, dev_t dev, ino_t ino)
{
    struct stat st;
    return stat(real.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}
