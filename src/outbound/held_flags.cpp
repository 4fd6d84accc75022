// The record of the busy flags we hold and their removal on every way out of the process.
//
// The removal runs in a signal handler too, so it uses only async-signal-safe calls on paths
// that were resolved through the file layer when the flag was created.
#include "outbound/held_flags.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dosfs/dos_entries.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_resolve.h"
#include "system/signal_cleanup.h"

namespace {

// We hold one flag at a time (while one flow file is appended to); a few more slots are spare.
constexpr std::size_t HELD_MAX = 8;
constexpr std::size_t FLAG_PATH_MAX = 4096;
constexpr std::size_t PID_TEXT_MAX = 24;

struct HeldFlag {
    volatile sig_atomic_t used;
    pid_t owner;                  // the process that created it (a forked child holds nothing)
    char pid_text[PID_TEXT_MAX];  // the flag's content, "<pid>\n"
    std::size_t pid_length;
    char path[FLAG_PATH_MAX];  // the real path on disk
};

HeldFlag held[HELD_MAX];

// Keeps the handled signals away from this thread while the record changes, so that a
// handler never sees a flag that exists but is not recorded, or a half-written entry.
class SignalBlock {
public:
    SignalBlock()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : CLEANUP_SIGNALS)
            sigaddset(&set, sig);
        pthread_sigmask(SIG_BLOCK, &set, &saved_);
    }
    ~SignalBlock() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t saved_;
};

// True when the recorded flag is this process's and the file still holds our PID.
bool still_ours(const HeldFlag& flag)
{
    if (flag.owner != getpid())
        return false;
    int fd = open(flag.path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char content[PID_TEXT_MAX + 1];
    ssize_t n = read(fd, content, sizeof content);
    close(fd);
    return n == static_cast<ssize_t>(flag.pid_length) &&
           memcmp(content, flag.pid_text, flag.pid_length) == 0;
}

// Deletes every recorded flag that is still ours and forgets them all (async-signal-safe).
void remove_held_flags()
{
    for (HeldFlag& flag : held) {
        if (!flag.used)
            continue;
        if (still_ours(flag))
            unlink(flag.path);
        flag.used = 0;
    }
}

// Arranges, once, for our flags to be removed at exit and on the signals that end the run.
void install_cleanup()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    std::atexit(release_busy_flags);
    add_signal_cleanup(remove_held_flags);
}

// A slot of `held` not in use, or null when all are.
HeldFlag* free_slot()
{
    for (HeldFlag& flag : held)
        if (!flag.used)
            return &flag;
    return nullptr;
}

}  // namespace

FlagTake take_busy_flag(const char* path)
{
    install_cleanup();
    std::string real = dos_resolve(path);
    SignalBlock block;
    HeldFlag* slot = free_slot();
    if (!slot || real.size() >= FLAG_PATH_MAX) {
        errno = slot ? ENAMETOOLONG : ENOBUFS;
        return FlagTake::failed;
    }
    FILE* file = dos_fopen(real, "wbx");
    if (!file)
        return errno == EEXIST ? FlagTake::busy : FlagTake::failed;
    int length = std::snprintf(slot->pid_text, sizeof slot->pid_text, "%u\n",
                               static_cast<unsigned>(getpid()));
    bool written = std::fwrite(slot->pid_text, 1, length, file) == static_cast<std::size_t>(length);
    if (std::fclose(file) != 0)
        written = false;
    if (!written) {
        int saved = errno;
        dos_remove(real);
        errno = saved;
        return FlagTake::failed;
    }
    slot->owner = getpid();
    slot->pid_length = static_cast<std::size_t>(length);
    std::memcpy(slot->path, real.c_str(), real.size() + 1);
    slot->used = 1;
    return FlagTake::taken;
}

void release_busy_flags()
{
    // Nothing held is the usual case (wait_busy off): it needs no signal blocking.
    bool holding = false;
    for (const HeldFlag& flag : held)
        holding = holding || flag.used;
    if (!holding)
        return;
    SignalBlock block;
    remove_held_flags();
}
