#include "console/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "console/dir_listing.h"
#include "console/services.h"
#include "console/text_stream.h"

namespace {

// Open flags for an fopen mode, or -1 when the mode is not one.
int open_flags(const char* mode)
{
    int flags;
    switch (mode[0]) {
    case 'r':
        flags = O_RDONLY;
        break;
    case 'w':
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags = O_WRONLY | O_CREAT | O_APPEND;
        break;
    default:
        return -1;
    }
    if (strchr(mode, '+'))
        flags = (flags & ~O_ACCMODE) | O_RDWR;
    if (strchr(mode, 'x'))
        flags |= O_EXCL;
    return flags | O_CLOEXEC;
}

bool is_binary(const char* mode)
{
    return strchr(mode, 'b') != nullptr;
}

// Wraps `fd` in a stream of `mode`; closes `fd` when that fails. Null with errno on failure.
FILE* stream_on(int fd, const char* mode)
{
    FILE* f = is_binary(mode) ? fdopen(fd, mode) : text_stream_open(fd, mode);
    if (!f) {
        int saved = errno;
        close(fd);
        errno = saved;
    }
    return f;
}

// Permission bits that fopen gives a new file.
mode_t new_file_mode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Makes a finished rename durable; a failure here leaves the rename done, so it is ignored.
void sync_directory(const std::string& dir)
{
    int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The directory part of `path` up to and including its last '/', or "" when it has none.
std::string directory_prefix(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Longest part of the target's name used in a temporary name, so that it stays a legal name.
constexpr size_t TEMP_BASE_MAX = 200;

}  // namespace

bool dos_name_equal(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (charLow(static_cast<unsigned char>(a[i])) != charLow(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

namespace {

// `path` with '\\' read as a separator and doubled separators collapsed; a leading separator
// keeps the path absolute and a trailing one is kept.
std::string normalized(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        bool sep = c == '\\' || c == '/';
        if (sep && !out.empty() && out.back() == '/')
            continue;
        out += sep ? '/' : c;
    }
    return out;
}

bool exists_exactly(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Resolves a normalized path without a trailing separator and tells in `exists` whether the
// result exists. The whole path is tried as it stands first, so a path that exists exactly
// costs one lstat; otherwise the parent is resolved and the last component looked up in it.
std::string resolve_normalized(const std::string& path, bool* exists)
{
    *exists = true;
    if (path.empty() || path == "/" || exists_exactly(path))
        return path;
    size_t slash = path.rfind('/');
    std::string parent = slash == std::string::npos ? "" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (slash == 0)
        parent = "/";
    bool parent_exists = true;
    std::string real_parent =
        parent.empty() || parent == "/" ? parent : resolve_normalized(parent, &parent_exists);
    std::string prefix = real_parent.empty() || real_parent == "/" ? real_parent : real_parent + "/";
    // "." and ".." are kept as they are; a parent that does not exist holds nothing to match.
    *exists = parent_exists;
    if (!parent_exists || name == "." || name == "..")
        return prefix + name;
    *exists = false;
    if (real_parent != parent && exists_exactly(prefix + name)) {
        *exists = true;
        return prefix + name;
    }
    std::optional<std::string> real = dir_name_lookup(real_parent, name);
    *exists = real.has_value();
    return prefix + (real ? *real : name);
}

}  // namespace

std::string dos_resolve(const std::string& path)
{
    std::string norm = normalized(path);
    bool trailing = norm.size() > 1 && norm.back() == '/';
    if (trailing)
        norm.pop_back();
    bool exists;
    std::string out = resolve_normalized(norm, &exists);
    if (trailing)
        out += '/';
    return out;
}

bool dos_exists(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(dos_resolve(path).c_str(), &st) == 0;
}

bool dos_is_dir(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(dos_resolve(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FILE* dos_fopen(const std::string& path, const char* mode)
{
    int flags = open_flags(mode);
    if (flags < 0) {
        errno = EINVAL;
        return nullptr;
    }
    // Opening an existing file needs no lookup when it exists as given; a mode that may
    // create must find another letter case first.
    int fd = -1;
    if (!(flags & O_CREAT))
        fd = open(normalized(path).c_str(), flags);
    if (fd < 0)
        fd = open(dos_resolve(path).c_str(), flags, 0666);
    if (fd < 0)
        return nullptr;
    return stream_on(fd, mode);
}

int dos_create_exact(const std::string& path)
{
    std::string real = path;
    size_t sep = path.find_last_of("\\/");
    if (sep != std::string::npos)
        real = dos_resolve(path.substr(0, sep + 1)) + path.substr(sep + 1);
    int fd = open(real.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    close(fd);
    return 0;
}

int dos_append(const std::string& path, const char* data, std::size_t size)
{
    int fd = open(dos_resolve(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return DOS_APPEND_OPEN_FAILED;
    ssize_t written = write(fd, data, size);
    int saved = written < 0 ? errno : ENOSPC;
    bool closed = close(fd) == 0;
    if (written != static_cast<ssize_t>(size)) {
        errno = saved;
        return DOS_APPEND_WRITE_FAILED;
    }
    return closed ? 0 : DOS_APPEND_WRITE_FAILED;
}

void FileCloser::operator()(FILE* f) const
{
    if (f)
        fclose(f);
}

int dos_remove(const std::string& path)
{
    // A file that exists as given needs no lookup.
    if (unlink(normalized(path).c_str()) == 0)
        return 0;
    if (errno != ENOENT)
        return -1;
    return unlink(dos_resolve(path).c_str());
}

int dos_rename(const std::string& from, const std::string& to)
{
    return rename(dos_resolve(from).c_str(), dos_resolve(to).c_str());
}

int dos_mkdir(const std::string& path)
{
    std::string real = dos_resolve(path);
    if (mkdir(real.c_str(), 0777) == 0)
        return 0;
    int saved = errno;
    struct stat st;
    if (saved == EEXIST && stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return 0;
    errno = saved;
    return -1;
}

long long dos_file_size(const std::string& path)
{
    struct stat st;
    if (path.empty() || stat(dos_resolve(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return -1;
    return st.st_size;
}

ReplacementFile::ReplacementFile(const std::string& path, const char* mode)
    : target_(dos_resolve(path))
{
    if (mode[0] != 'w' || strchr(mode, '+')) {
        errno = EINVAL;
        return;
    }
    std::string dir = directory_prefix(target_);
    std::string temp = dir + target_.substr(dir.size(), TEMP_BASE_MAX) + ".~XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    mode_t perms = stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : new_file_mode();
    if (fchmod(fd, perms) != 0) {
        int saved = errno;
        close(fd);
        unlink(temp.c_str());
        errno = saved;
        return;
    }
    file_ = stream_on(fd, mode);
    if (!file_) {
        int saved = errno;
        unlink(temp.c_str());
        errno = saved;
        return;
    }
    temp_ = temp;
    fd_ = fd;
}

ReplacementFile::~ReplacementFile()
{
    if (file_)
        fclose(file_);
    if (!temp_.empty())
        unlink(temp_.c_str());
}

bool ReplacementFile::flush_to_disk()
{
    if (fflush(file_) != 0)
        return false;
    if (ferror(file_)) {
        errno = EIO;
        return false;
    }
    return fsync(fd_) == 0;
}

int ReplacementFile::commit()
{
    if (!file_) {
        errno = EBADF;
        return 0;
    }
    bool written = flush_to_disk();
    int saved = errno;
    if (fclose(file_) != 0 && written) {
        written = false;
        saved = errno;
    }
    file_ = nullptr;
    fd_ = -1;
    if (written && rename(temp_.c_str(), target_.c_str()) == 0) {
        temp_.clear();
        sync_directory(directory_prefix(target_));
        return 1;
    }
    if (written)
        saved = errno;
    unlink(temp_.c_str());
    temp_.clear();
    errno = saved;
    return 0;
}
