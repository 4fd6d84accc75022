#include "console/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "console/services.h"
#include "console/text_stream.h"

namespace {

// The real name of `name` in `dir`: the name itself when it exists, else the first entry in
// byte order that equals it without regard to case; nothing when there is none.
std::optional<std::string> real_name(const std::string& dir, const std::string& name)
{
    struct stat st;
    std::string lookup_dir = dir.empty() ? "." : dir;
    if (lstat((lookup_dir + "/" + name).c_str(), &st) == 0)
        return name;
    DIR* d = opendir(lookup_dir.c_str());
    if (!d)
        return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* e = readdir(d)) {
        if (dos_name_equal(e->d_name, name) && (!best || strcmp(e->d_name, best->c_str()) < 0))
            best = e->d_name;
    }
    closedir(d);
    return best;
}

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

std::string dos_resolve(const std::string& path)
{
    std::string out;
    size_t i = 0;
    bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
    if (absolute)
        out = "/";
    bool found = true;
    while (i < path.size()) {
        size_t end = path.find_first_of("\\/", i);
        if (end == std::string::npos)
            end = path.size();
        std::string component = path.substr(i, end - i);
        i = end + 1;
        if (component.empty())
            continue;
        if (found && component != "." && component != "..") {
            std::optional<std::string> real = real_name(out, component);
            if (real)
                component = *real;
            else
                found = false;
        }
        if (!out.empty() && out.back() != '/')
            out += '/';
        out += component;
    }
    bool trailing = !path.empty() && (path.back() == '/' || path.back() == '\\');
    if (trailing && !out.empty() && out.back() != '/')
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
    std::string real = dos_resolve(path);
    if (is_binary(mode))
        return fopen(real.c_str(), mode);
    int fd = open(real.c_str(), flags, 0666);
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

void FileCloser::operator()(FILE* f) const
{
    if (f)
        fclose(f);
}

int dos_remove(const std::string& path)
{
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
