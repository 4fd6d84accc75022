/*
 * Tells from a TIC's modification time whether it may still wait.
 */
#include "tic/file_wait.h"

#include <sys/stat.h>

#include <cstdint>
#include <ctime>

#include "dosfs/dos_file.h"

bool tic_may_wait(const char* tic_path, int wait_hours)
{
    struct stat st;
    if (wait_hours <= 0 || !dos_lookup(tic_path, &st).exists)
        return false;
    // A modification time in the future gives a negative age, so that TIC waits.
    const int64_t age = static_cast<int64_t>(time(nullptr)) - st.st_mtime;
    return age < static_cast<int64_t>(wait_hours) * 3600;
}
