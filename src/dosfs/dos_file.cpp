#include "dosfs/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>

#include "dosfs/dir_listing.h"
#include "dosfs/dos_path.h"
#include "dosfs/text_stream.h"
#include "system/char_case.h"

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

// The directory part of the real path `path` up to and including its last '/', or "" when it
// has none. A real path is split at '/' alone: a link's target may name a file whose name holds
// a '\\', which path_prefix would take for a separator.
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
    if (path.find('\\') == std::string::npos && path.find("//") == std::string::npos)
        return path;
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

// True when `path` exists exactly as given; its lstat goes into `st` when given.
bool exists_exactly(const std::string& path, struct stat* st = nullptr)
{
    struct stat own;
    return lstat(path.c_str(), st ? st : &own) == 0;
}

// True when the kept listing of the directory of the normalized path `path` lacks its last
// name in every case: the name is then looked up there straight away, without a stat of it
// as given that would most likely fail.
bool listed_as_missing(const std::string& path)
{
    std::string_view name = path_name(path);
    return !name.empty() && kept_listing_lacks(path_dir(path), name);
}

// Resolves a normalized path, without a trailing separator, that does not exist as it stands:
// the parent is resolved and the last component looked up in it. Tells in `exists` whether
// the result exists.
std::string resolve_missing(const std::string& path, bool* exists);

// Resolves a normalized path without a trailing separator and tells in `exists` whether the
// result exists. The whole path is tried as it stands first (unless a kept listing lacks it),
// so a path that exists exactly costs one lstat; that lstat goes into `exact_st` when given
// (else its st_mode is 0).
std::string resolve_normalized(const std::string& path, bool* exists,
                               struct stat* exact_st = nullptr)
{
    *exists = true;
    if (exact_st)
        exact_st->st_mode = 0;
    if (path.empty() || path == "/" || (!listed_as_missing(path) && exists_exactly(path, exact_st)))
        return path;
    if (exact_st)
        exact_st->st_mode = 0;
    return resolve_missing(path, exists);
}

std::string resolve_missing(const std::string& path, bool* exists)
{
    std::string parent(path_dir(path));
    std::string name(path_name(path));
    bool parent_exists = true;
    struct stat parent_st;
    parent_st.st_mode = 0;
    std::string real_parent = parent.empty() || parent == "/"
                                  ? parent
                                  : resolve_normalized(parent, &parent_exists, &parent_st);
    std::string prefix =
        real_parent.empty() || real_parent == "/" ? real_parent : real_parent + "/";
    // "." and ".." are kept as they are; a parent that does not exist holds nothing to match.
    *exists = parent_exists;
    if (!parent_exists || name == "." || name == "..")
        return prefix + name;
    *exists = false;
    if (real_parent != parent && exists_exactly(prefix + name)) {
        *exists = true;
        return prefix + name;
    }
    // A parent found as given that is a directory itself (no link) has its stat known already.
    std::optional<std::string> real =
        dir_name_lookup(real_parent, name, S_ISDIR(parent_st.st_mode) ? &parent_st : nullptr);
    *exists = real.has_value();
    return prefix + (real ? *real : name);
}

// Opens `path` with `flags`. A file that exists as given is opened without a lookup;
// otherwise the path is resolved (and the file created there with `perms` when the flags say
// so). -1 with errno on failure.
int open_dos(const std::string& path, int flags, mode_t perms = 0666)
{
    std::string norm = normalized(path);
    // A name that a kept listing lacks is most likely missing as given too: it is looked up.
    if (!(flags & O_EXCL) && !listed_as_missing(norm)) {
        int fd = open(norm.c_str(), flags & ~O_CREAT);
        if (fd >= 0)
            return fd;
    }
    return open(dos_resolve(path).c_str(), flags, perms);
}

// Creates `path` exclusively with `perms` under exactly its last name; its directory is tried
// as given first and resolved only when it is not there as given. The path it was created
// under goes to `real`, when given. -1 with errno on failure.
int create_exact(const std::string& path, mode_t perms, std::string* real)
{
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    std::string created = normalized(path);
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

constexpr int APPEND_FLAGS = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;

// Renames `from` (any letter case) onto the real path `real_to`; a source that exists as
// given needs no lookup.
int rename_onto(const std::string& from, const std::string& real_to)
{
    if (rename(normalized(from).c_str(), real_to.c_str()) == 0)
        return 0;
    if (errno != ENOENT && errno != ENOTDIR)
        return -1;
    return rename(dos_resolve(from).c_str(), real_to.c_str());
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

DosPath dos_lookup(const std::string& path, struct stat* st)
{
    DosPath found;
    if (path.empty())
        return found;
    struct stat own;
    struct stat* info = st ? st : &own;
    std::string norm = normalized(path);
    bool trailing = norm.size() > 1 && norm.back() == '/';
    if (trailing)
        norm.pop_back();
    bool exact = !listed_as_missing(norm) && lstat(norm.c_str(), info) == 0;
    bool exists = exact;
    found.real = exact ? norm : resolve_missing(norm, &exists);
    found.entry = exists;
    if (trailing)
        found.real += '/';
    // The lstat tells all unless the path is a link or a trailing separator asks for a directory.
    if (exists && (!exact || trailing || S_ISLNK(info->st_mode)))
        exists = stat(found.real.c_str(), info) == 0;
    found.exists = exists;
    return found;
}

bool dos_exists(const std::string& path)
{
    return dos_lookup(path).exists;
}

bool dos_is_dir(const std::string& path)
{
    struct stat st;
    return dos_lookup(path, &st).exists && S_ISDIR(st.st_mode);
}

FILE* dos_fopen(const std::string& path, const char* mode, mode_t perms)
{
    int flags = open_flags(mode);
    if (flags < 0) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = open_dos(path, flags, perms);
    if (fd < 0)
        return nullptr;
    return stream_on(fd, mode);
}

int dos_open_fd(const std::string& path, int flags)
{
    return open_dos(path, (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_CLOEXEC);
}

FILE* dos_create_exact(const std::string& path, const char* mode, mode_t perms, std::string* real)
{
    int fd = create_exact(path, perms, real);
    if (fd < 0)
        return nullptr;
    return stream_on(fd, mode);
}

int dos_append(const std::string& path, const char* data, std::size_t size)
{
    int fd = open_dos(path, APPEND_FLAGS);
    if (fd < 0)
        return DOS_APPEND_OPEN_FAILED;
    return append_and_close(fd, data, size);
}

int dos_append_fd(int fd, const char* data, std::size_t size)
{
    return append_and_close(fd, data, size);
}

int dos_append(const DosPath& path, const char* data, std::size_t size)
{
    int fd = dos_open_append(path);
    if (fd < 0)
        return DOS_APPEND_OPEN_FAILED;
    return append_and_close(fd, data, size);
}

int dos_truncate(const std::string& path, long long size)
{
    struct stat st;
    DosPath file = dos_lookup(path, &st);
    if (!file.exists) {
        errno = ENOENT;
        return -1;
    }
    if (st.st_size <= size)
        return 0;
    return truncate(file.real.c_str(), static_cast<off_t>(size));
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
    return rename_onto(from, dos_resolve(to));
}

int dos_rename(const std::string& from, const DosPath& to)
{
    return rename_onto(from, to.real);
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
    if (!dos_lookup(path, &st).exists || S_ISDIR(st.st_mode))
        return -1;
    return st.st_size;
}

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
    std::string norm = normalized(path);
    if (!norm.empty() && norm.back() != '/' && lstat(norm.c_str(), info) == 0)
        return S_ISREG(info->st_mode);
    DosPath found = dos_lookup(path);
    return found.exists && lstat(found.real.c_str(), info) == 0 && S_ISREG(info->st_mode);
}

namespace {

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
    return stream_on(fd, "rb");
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

namespace {

// The name of ReplacementFile's temporary files for `target`, without their six characters.
std::string temp_name_base(const std::string& target)
{
    std::string dir = directory_prefix(target);
    return target.substr(dir.size(), TEMP_BASE_MAX) + ".~";
}

// Most symbolic links followed from one name: the kernel's own limit for a path.
constexpr int LINKS_MAX = 40;

// Follows the symbolic links that `path` is, a relative one read from the link's directory,
// until it names something that is no link (or nothing). False with errno when a link cannot be
// read, or ELOOP after LINKS_MAX links; `path` is then unchanged.
bool follow_links(std::string* path)
{
    std::string at = *path;
    for (int links = 0; links <= LINKS_MAX; ++links) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *path = at;
            return true;
        }
        char to[PATH_MAX];
        ssize_t n = readlink(at.c_str(), to, sizeof to);
        if (n < 0)
            return false;
        if (n == static_cast<ssize_t>(sizeof to)) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::string next(to, static_cast<size_t>(n));
        at = next.starts_with('/') ? next : directory_prefix(at) + next;
    }
    errno = ELOOP;
    return false;
}

// The file that a ReplacementFile of `path` and `what` replaces; false with errno when the
// links cannot be followed.
bool replaced_file(const std::string& path, Replacing what, std::string* target)
{
    *target = dos_resolve(path);
    return what == Replacing::name || follow_links(target);
}

// Gives the temporary file `fd` the owner and group of `old`. False with errno when the owner
// cannot be given; a group that the owner, the running user, may not give is left as it is.
bool take_owner(int fd, const struct stat& old)
{
    struct stat own;
    if (fstat(fd, &own) != 0)
        return false;
    if ((own.st_uid == old.st_uid && own.st_gid == old.st_gid) ||
        fchown(fd, old.st_uid, old.st_gid) == 0)
        return true;
    return errno == EPERM && own.st_uid == old.st_uid;
}

// Gives the temporary file `fd` what it keeps of the file `target` that it replaces (the owner
// and group for Replacing::linked_file, the mode), or the mode of a new file, each mode limited
// to `allowed`. The mode comes last: a change of owner can clear set-id bits. False with errno.
bool take_over_attributes(int fd, const std::string& target, Replacing what, mode_t allowed)
{
    struct stat old;
    if (stat(target.c_str(), &old) != 0)
        return fchmod(fd, new_file_mode() & allowed) == 0;
    if (what == Replacing::linked_file && !take_owner(fd, old))
        return false;
    return fchmod(fd, old.st_mode & 07777 & allowed) == 0;
}

}  // namespace

int remove_replacement_leftovers(const std::string& path, Replacing what)
{
    // A name that is not followed as a link needs only its directory resolved: its leftovers
    // are matched in any case while the directory is read, and the name is not looked up in a
    // listing that a busy directory (the inbound) would then keep up to date all run long.
    std::string target;
    if (what == Replacing::name) {
        std::string norm = normalized(path);
        std::string given_dir = directory_prefix(norm);
        target = dos_resolve(given_dir) + norm.substr(given_dir.size());
    } else if (!replaced_file(path, what, &target))
        return 0;
    std::string dir = directory_prefix(target);
    std::string base = temp_name_base(target);
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return 0;
    int removed = 0;
    while (const dirent* e = readdir(d)) {
        std::string_view name = e->d_name;
        if (name.size() == base.size() + 6 && dos_name_equal(name.substr(0, base.size()), base) &&
            unlink((dir + std::string(name)).c_str()) == 0)
            ++removed;
    }
    closedir(d);
    return removed;
}

ReplacementFile::ReplacementFile(const std::string& path, const char* mode, Replacing what,
                                 mode_t allowed)
{
    if (mode[0] != 'w' || strchr(mode, '+')) {
        errno = EINVAL;
        return;
    }
    if (!replaced_file(path, what, &target_))
        return;
    std::string temp = directory_prefix(target_) + temp_name_base(target_) + "XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return;
    if (!take_over_attributes(fd, target_, what, allowed)) {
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

bool ReplacementFile::close_written()
{
    bool written = flush_to_disk();
    int saved = errno;
    if (fclose(file_) != 0 && written) {
        written = false;
        saved = errno;
    }
    file_ = nullptr;
    fd_ = -1;
    if (!written) {
        unlink(temp_.c_str());
        temp_.clear();
    }
    errno = saved;
    return written;
}

int ReplacementFile::commit()
{
    if (!file_) {
        errno = EBADF;
        return 0;
    }
    if (!close_written())
        return 0;
    if (rename(temp_.c_str(), target_.c_str()) == 0) {
        temp_.clear();
        sync_directory(directory_prefix(target_));
        return 1;
    }
    int saved = errno;
    unlink(temp_.c_str());
    temp_.clear();
    errno = saved;
    return 0;
}

namespace {

// Gives the finished file `temp` the name `to` when no file has it, in one step: the temporary
// name is gone the moment the new one is there, so a later run that finds the temporary file
// knows the name was never given. A file system without that rename gets a hard link (which
// also claims only a free name) and the temporary name removed after it. Returns 0, or -1 with
// errno (EEXIST when `to` exists; `temp` is then kept).
int claim_name(const std::string& temp, const std::string& to)
{
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    if (link(temp.c_str(), to.c_str()) != 0)
        return -1;
    unlink(temp.c_str());
    return 0;
}

}  // namespace

int ReplacementFile::commit_new(const std::string& name)
{
    if (file_ && !close_written())
        return 0;
    if (temp_.empty()) {
        errno = EBADF;
        return 0;
    }
    std::string to = directory_prefix(target_) + name;
    if (claim_name(temp_, to) != 0) {
        int saved = errno;
        if (saved != EEXIST) {
            unlink(temp_.c_str());
            temp_.clear();
        }
        errno = saved;
        return 0;
    }
    temp_.clear();
    sync_directory(directory_prefix(target_));
    return 1;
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

bool dos_still_names(const std::string& real, dev_t dev, ino_t ino)
{
    struct stat st;
    return stat(real.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

int dos_open_plain_fd(const std::string& path, int flags, DosFileType* type, struct stat* st,
                      std::string* missing_at)
{
    std::string norm = normalized(path);
    if (norm.empty() || norm.back() == '/' || listed_as_missing(norm))
        return dos_open_regular_fd(path, flags, type, st, missing_at);
    *type = DosFileType::missing;
    int fd = open_if_regular(norm, flags | O_NOFOLLOW, type, st);
    // A link, a name in another case, a missing one or one that cannot be opened as it is: the
    // lookup tells what it is, as it did before there was this shortcut.
    if (fd < 0 && *type == DosFileType::missing)
        return dos_open_regular_fd(path, flags, type, st, missing_at);
    return fd;
}
