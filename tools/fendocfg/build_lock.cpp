// The run lock for a build.
#include "build_lock.h"

#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "database_files.h"
#include "dosfs/dos_resolve.h"
#include "driver/run_lock.h"

namespace {

// True when an open descriptor of this process refers to the file `path` and the lock can be
// taken through it: then the lock that the caller took for us is held by this process.
bool holds_handed_down_lock(const std::string& path)
{
    struct stat target;
    if (stat(dos_resolve(path).c_str(), &target) != 0)
        return false;
    DIR* fds = opendir("/proc/self/fd");
    if (!fds)
        return false;
    bool held = false;
    while (dirent* entry = readdir(fds)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        struct stat st;
        if (end == entry->d_name || *end || fd == dirfd(fds) ||
            fstat(static_cast<int>(fd), &st) != 0 || st.st_dev != target.st_dev ||
            st.st_ino != target.st_ino)
            continue;
        if (flock(static_cast<int>(fd), LOCK_EX | LOCK_NB) == 0) {
            held = true;
            break;
        }
    }
    closedir(fds);
    return held;
}

// One try: through a handed-down descriptor first, else by an open of our own.
LockTry try_once(const std::string& path, FileLock& lock)
{
    LockTry result = lock.try_lock(path);
    if (result == LockTry::busy && holds_handed_down_lock(path))
        return LockTry::taken;
    return result;
}

// "10 minutes" or "45 seconds".
std::string duration_text(int seconds)
{
    if (seconds >= 60 && seconds % 60 == 0)
        return std::to_string(seconds / 60) + (seconds == 60 ? " minute" : " minutes");
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

bool take_run_lock(const std::string& dir, FileLock& lock, int limit_seconds)
{
    const std::string path = database_path(dir, RUN_LOCK_FILE);
    LockTry result = try_once(path, lock);
    if (result == LockTry::busy) {
        std::printf("fendocfg build: waiting for the run of fendo in %s to end ...\n",
                    dir.empty() ? "." : dir.c_str());
        std::fflush(stdout);
        for (int tries = 0; result == LockTry::busy && tries < limit_seconds; ++tries) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            result = try_once(path, lock);
        }
    }
    if (result == LockTry::failed)
        std::fprintf(stderr, "fendocfg build: cannot lock %s: %s; nothing was written\n",
                     path.c_str(), std::strerror(errno));
    if (result == LockTry::busy)
        std::fprintf(stderr, "fendocfg build: a run of fendo held %s for %s; nothing was written\n",
                     path.c_str(), duration_text(limit_seconds).c_str());
    return result == LockTry::taken;
}
