#include "tic/tic_fail.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "dosfs/dos_entries.h"
#include "dosfs/dos_file_type.h"
#include "dosfs/dos_path.h"
#include "dosfs/dos_resolve.h"
#include "log/error.h"
#include "log/log.h"
#include "screen/window_output.h"
#include "tic/tic_name.h"

namespace {

// The path without its extension: everything before the last '.' of the file name.
std::string without_extension(const std::string& path)
{
    size_t name_start = path_prefix(path).size();
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < name_start)
        return path;
    return path.substr(0, dot);
}

// The n-th name for a failed TIC: n = 0 gives ".BAD", then the number replaces the end of
// "BAD": ".BA1" ... ".BA9", ".B10" ... ".B99", ".100" ... ".999".
std::string bad_name(const std::string& base, int n)
{
    char ext[16];  // room for any int, so the compiler sees no truncation
    if (n == 0)
        snprintf(ext, sizeof ext, ".BAD");
    else if (n < 10)
        snprintf(ext, sizeof ext, ".BA%d", n);
    else if (n < 100)
        snprintf(ext, sizeof ext, ".B%d", n);
    else
        snprintf(ext, sizeof ext, ".%d", n);
    return base + ext;
}

constexpr int BAD_NAMES = 1000;

// Shows `text` and logs it as an error.
void report(const std::string& text)
{
    winPrintf("    %s\n", text.c_str());
    log_print(text.c_str(), LOG_ERROR);
}

// Leaves the kept TIC at `path`, which holds a password, readable by its owner and group only;
// shows and logs it when that cannot be done (the TIC is kept all the same).
void limit_access(const std::string& path)
{
    if (dos_limit_mode(path, TIC_FILE_PERMS) == 0)
        return;
    std::string reason = strerror(errno);
    report("Unable to limit access to " + shown_path(path) + " (" + reason + ")");
}

}  // namespace

int tic_fail(const char* tic_path)
{
    Error();

    const std::string base = without_extension(tic_path);
    for (int n = 0; n < BAD_NAMES; ++n) {
        std::string target = bad_name(base, n);
        if (dos_exists(target))
            continue;
        if (dos_rename(tic_path, target) == 0) {
            limit_access(target);
            return 1;
        }
        break;
    }
    // Without a free name the TIC keeps its own name, so the evidence is never lost.
    report("Unable to rename " + shown_path(tic_path));
    return 0;
}
