#include "dosfs/dos_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Renames `from` (any letter case) onto the real path `real_to`; a source that exists as
// given needs no lookup.
int rename_onto(const std::string& from, const std::string& real_to)
{
    if (rename(dos_normalized(from).c_str(), real_to.c_str()) == 0)
        return 0;
    if (errno != ENOENT && errno != ENOTDIR)
        return -1;
    return rename(dos_resolve(from).c_str(), real_to.c_str());
}

}  // namespace

int dos_remove(const std::string& path)
{
    // A file that exists as given needs no lookup.
    if (unlink(dos_normalized(path).c_str()) == 0)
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

int rename_no_replace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    if (link(from.c_str(), to.c_str()) != 0)
        return -1;
    unlink(from.c_str());
    return 0;
}

int dos_rename_new(const std::string& from, const std::string& to)
{
    // A name that exists in another letter case resolves to that entry, which is then kept.
    return rename_no_replace(dos_resolve(from), dos_resolve(to));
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
