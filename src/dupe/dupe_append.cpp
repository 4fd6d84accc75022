#include "dupe/dupe_append.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <list>
#include <unordered_map>

#include "dosfs/dos_file_type.h"

namespace {

// One dupe file open for appending: its path and, once it is used again, the device and
// inode it was opened as (an open that is never used again needs no fstat).
struct KeptFile {
    std::string real;
    int fd = -1;
    bool known = false;
    dev_t dev = 0;
    ino_t ino = 0;
};

// The kept files, the one used last first, and where each is in that order.
std::list<KeptFile> kept;
std::unordered_map<std::string, std::list<KeptFile>::iterator> kept_by_path;

// Closes and forgets the kept file at `at`. Returns close's result (errno kept).
int close_kept(std::list<KeptFile>::iterator at)
{
    int result = close(at->fd);
    int saved = errno;
    kept_by_path.erase(at->real);
    kept.erase(at);
    errno = saved;
    return result;
}

// True when the kept file is still the one its name stands for.
bool still_named(KeptFile* file)
{
    struct stat st;
    if (!file->known) {
        if (fstat(file->fd, &st) != 0)
            return false;
        file->known = true;
        file->dev = st.st_dev;
        file->ino = st.st_ino;
    }
    return dos_still_names(file->real, file->dev, file->ino);
}

// The kept descriptor of `file`, opened now when there is none or when its file is no longer
// the one the name stands for. -1 with errno and `*failure` (a dos_append result) when it
// cannot be opened, or when a close that this takes fails.
int kept_descriptor(const DosPath& file, int* failure)
{
    *failure = DOS_APPEND_WRITE_FAILED;
    auto found = kept_by_path.find(file.real);
    if (found != kept_by_path.end()) {
        KeptFile& at = *found->second;
        if (still_named(&at)) {
            kept.splice(kept.begin(), kept, found->second);
            return at.fd;
        }
        if (close_kept(found->second) != 0)
            return -1;
    }
    if (kept.size() >= DUPE_FILES_KEPT_OPEN && close_kept(std::prev(kept.end())) != 0)
        return -1;
    *failure = DOS_APPEND_OPEN_FAILED;
    int fd = dos_open_append(file);
    if (fd < 0)
        return -1;
    kept.push_front(KeptFile{file.real, fd});
    kept_by_path[file.real] = kept.begin();
    return fd;
}

}  // namespace

int append_to_dupe_file(const DosPath& file, const char* data, std::size_t size)
{
    int failure = 0;
    int fd = kept_descriptor(file, &failure);
    if (fd < 0)
        return failure;
    int result = dos_append_kept(fd, data, size);
    if (result != 0) {
        int saved = errno;
        drop_dupe_descriptor(file.real);
        errno = saved;
    }
    return result;
}

void drop_dupe_descriptor(const std::string& real)
{
    auto found = kept_by_path.find(real);
    if (found != kept_by_path.end())
        close_kept(found->second);
}

bool close_dupe_files(std::string* failed)
{
    bool closed = true;
    int error = 0;
    while (!kept.empty()) {
        std::string real = kept.front().real;
        if (close_kept(kept.begin()) != 0 && closed) {
            closed = false;
            error = errno;
            *failed = real;
        }
    }
    errno = error;
    return closed;
}
