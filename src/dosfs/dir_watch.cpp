#include "dosfs/dir_watch.h"

#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

// The changes of names a watch reports, and those of the directory itself. IN_ONLYDIR refuses a
// path that is no longer a directory by the time the watch is added.
constexpr uint32_t NAME_EVENTS = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t SELF_EVENTS = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;
constexpr uint32_t WATCHED = NAME_EVENTS | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// File systems on which another machine can change a directory: a watch sees only the changes
// made on this one.
constexpr long SHARED_FILE_SYSTEMS[] = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x01021997,  // 9P
    0x65735546,  // FUSE (sshfs and others)
    0x00C36400,  // Ceph
    0x5346414F,  // AFS
    0x6B414653,  // kAFS
    0x73757245,  // Coda
    0x01161970,  // GFS2
    0x7461636F,  // OCFS2
    0x0BD00BD0,  // Lustre
};

// Room for many events, and at least one of the longest name.
constexpr std::size_t EVENT_BUFFER = 64 * 1024;
constexpr std::size_t LONGEST_EVENT = sizeof(inotify_event) + NAME_MAX + 1;

int watch_fd = -1;
std::unordered_set<int> watches;  // the watches had now
std::size_t most_watches = SIZE_MAX;
// Set in a child made by fork(): the descriptor and its queue are shared with the parent, whose
// events must neither be taken nor its watches removed.
bool forked = false;

// The last event read, when it told a name moved into a watched directory.
int moved_in_watch = -1;
std::string moved_in_name;

void note_fork()
{
    forked = true;
}

// True when `dir` lies on one of those file systems.
bool shared_file_system(const std::string& dir)
{
    struct statfs fs;
    if (statfs(dir.empty() ? "." : dir.c_str(), &fs) != 0)
        return false;
    for (long type : SHARED_FILE_SYSTEMS)
        if (static_cast<long>(static_cast<uint32_t>(fs.f_type)) == type)
            return true;
    return false;
}

// shared_file_system of `dir` on the device `dev`, asked once per device: a file system
// stays of its type while it is mounted.
bool changed_elsewhere_too(const std::string& dir, dev_t dev)
{
    static std::unordered_map<dev_t, bool> known;
    auto found = known.find(dev);
    if (found == known.end())
        found = known.emplace(dev, shared_file_system(dir)).first;
    return found->second;
}

// The descriptor of the watches, made on first use; -1 with errno when it cannot be made.
int watch_descriptor()
{
    if (forked) {
        // Not before the parent's watches are left (read_dir_events).
        errno = EAGAIN;
        return -1;
    }
    if (watch_fd < 0) {
        static bool fork_noted = pthread_atfork(nullptr, nullptr, note_fork) == 0;
        if (!fork_noted) {
            errno = ENOMEM;
            return -1;
        }
        watch_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    }
    return watch_fd;
}

// In a forked child: lets go of the parent's descriptor and tells that every watch is lost.
void leave_parents_watches(const std::function<void(const DirEvent&)>& apply)
{
    if (watch_fd >= 0)
        close(watch_fd);
    watch_fd = -1;
    watches.clear();
    moved_in_watch = -1;
    forked = false;
    apply({DirEventKind::all_lost});
}

// What the kernel's event `e` tells. A name moved out right after it was moved in, in the same
// directory, may be one side of a rename exchange, which the kernel reports as two moves (the
// names swapped are both still there): its names are no longer known.
DirEvent meaning_of(const inotify_event& e)
{
    std::string_view name = e.len ? std::string_view(e.name) : std::string_view();
    bool after_moved_in = e.wd == moved_in_watch && name == moved_in_name;
    moved_in_watch = -1;
    if (e.mask & IN_Q_OVERFLOW)
        return {DirEventKind::all_lost};
    if (e.mask & IN_IGNORED) {
        watches.erase(e.wd);
        return {DirEventKind::lost, e.wd};
    }
    if (e.mask & SELF_EVENTS)
        return {DirEventKind::lost, e.wd};
    if (e.mask & (IN_CREATE | IN_MOVED_TO)) {
        if (e.mask & IN_MOVED_TO) {
            moved_in_watch = e.wd;
            moved_in_name = name;
        }
        return {DirEventKind::came, e.wd, name};
    }
    if ((e.mask & IN_MOVED_FROM) && after_moved_in)
        return {DirEventKind::lost, e.wd};
    return {DirEventKind::went, e.wd, name};
}

}  // namespace

int add_dir_watch(const std::string& dir, dev_t dev)
{
    if (watches.size() >= most_watches) {
        errno = ENOSPC;
        return -1;
    }
    if (changed_elsewhere_too(dir, dev)) {
        errno = EREMOTE;
        return -1;
    }
    int fd = watch_descriptor();
    if (fd < 0)
        return -1;
    int watch = inotify_add_watch(fd, dir.empty() ? "." : dir.c_str(), WATCHED);
    if (watch >= 0)
        watches.insert(watch);
    return watch;
}

void remove_dir_watch(int watch)
{
    if (watch_fd < 0 || forked || !watches.erase(watch))
        return;
    // Its end comes as an event too, for a watch no longer had.
    inotify_rm_watch(watch_fd, watch);
}

void read_dir_events(const std::function<void(const DirEvent&)>& apply)
{
    if (forked) {
        leave_parents_watches(apply);
        return;
    }
    if (watch_fd < 0)
        return;
    alignas(inotify_event) static char buffer[EVENT_BUFFER];
    for (;;) {
        ssize_t got = read(watch_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Nothing is queued; any other failure may hide changes.
            if (errno != EAGAIN)
                apply({DirEventKind::all_lost});
            return;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            apply(meaning_of(*e));
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
        // A read takes every queued event that fits: room left for the longest one means none
        // was left behind.
        if (sizeof buffer - static_cast<std::size_t>(got) >= LONGEST_EVENT)
            return;
    }
}

void limit_dir_watches(std::size_t most)
{
    most_watches = most;
}
