#include "dosfs/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include "dosfs/dos_entries.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_resolve.h"
#include "system/char_case.h"

namespace {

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

// Longest part of the target's name used in a temporary name, so that it stays a legal name.
constexpr size_t TEMP_BASE_MAX = 200;

// The name of ReplacementFile's temporary files for `target`, without their six characters.
std::string temp_name_base(const std::string& target)
{
    std::string dir = dos_real_prefix(target);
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
        at = next.starts_with('/') ? next : dos_real_prefix(at) + next;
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
        std::string norm = dos_normalized(path);
        std::string given_dir = dos_real_prefix(norm);
        target = dos_resolve(given_dir) + norm.substr(given_dir.size());
    } else if (!replaced_file(path, what, &target))
        return 0;
    std::string dir = dos_real_prefix(target);
    std::string base = temp_name_base(target);
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return 0;
    int removed = 0;
    while (const dirent* e = readdir(d)) {
        std::string_view name = e->d_name;
        if (name.size() == base.size() + 6 &&
            same_text_any_case(name.substr(0, base.size()), base) &&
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
    std::string temp = dos_real_prefix(target_) + temp_name_base(target_) + "XXXXXX";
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
    file_ = dos_stream_on(fd, mode);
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
        sync_directory(dos_real_prefix(target_));
        return 1;
    }
    int saved = errno;
    unlink(temp_.c_str());
    temp_.clear();
    errno = saved;
    return 0;
}

int ReplacementFile::commit_new(const std::string& name)
{
    if (file_ && !close_written())
        return 0;
    if (temp_.empty()) {
        errno = EBADF;
        return 0;
    }
    std::string to = dos_real_prefix(target_) + name;
    if (rename_no_replace(temp_, to) != 0) {
        int saved = errno;
        if (saved != EEXIST) {
            unlink(temp_.c_str());
            temp_.clear();
        }
        errno = saved;
        return 0;
    }
    temp_.clear();
    sync_directory(dos_real_prefix(target_));
    return 1;
}
