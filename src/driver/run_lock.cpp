/*
 * Keeps two runs from working in one directory at once by taking a file lock, retrying while
 * another process holds it. The lock object is static, so it outlives the call that takes it. A
 * lock error or an expired wait ends the process.
 */
#include "driver/run_lock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dosfs/file_lock.h"
#include "screen/window_output.h"
#include "system/run_result.h"
#include "system/time_slice.h"

namespace {

// Time slices between two tries (about a second).
constexpr uint16_t RETRY_SLICES = 100;

// The lock of this run; the process end releases it.
FileLock run_lock;

// "10 minutes" or "45 seconds".
std::string duration_text(int seconds)
{
    // Only whole minutes are shown as minutes: 600 gives "10 minutes", 90 gives "90 seconds".
    if (seconds >= 60 && seconds % 60 == 0)
        return std::to_string(seconds / 60) + (seconds == 60 ? " minute" : " minutes");
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

[[noreturn]] void lock_failed(const std::string& path)
{
    // The reason is built before any output, which could change errno.
    std::string reason = "Unable to lock " + path + " : " + std::strerror(errno);
    winPrintf("Error : %s\n", reason.c_str());
    end_run(EXIT_RUN_LOCKED, reason);
}

}  // namespace

void hold_run_lock(const std::string& path, int limit_seconds)
{
    LockTry result = run_lock.try_lock(path);
    if (result == LockTry::busy) {
        winPrintf("Waiting for another run of Fendo in this directory to end ...\n");
        // The limit counts tries of about a second each; a result of `failed` also ends the loop
        // and is reported below.
        for (int tries = 0; result == LockTry::busy && tries < limit_seconds; ++tries) {
            tmlSleep(RETRY_SLICES);
            result = run_lock.try_lock(path);
        }
    }
    if (result == LockTry::failed)
        lock_failed(path);
    if (result == LockTry::busy) {
        std::string reason = "Another run of Fendo held " + path + " for " +
                             duration_text(limit_seconds) + "; giving up";
        winPrintf("Error : %s\n", reason.c_str());
        end_run(EXIT_RUN_LOCKED, reason);
    }
}
