#include "dosfs/dir_times.h"

#include <sys/statfs.h>
#include <sys/utsname.h>

#include <cstdio>
#include <map>

namespace {

// File systems that Linux gives fine-grained times once they have been read, and the release
// that began doing so.
constexpr long FINE_TIMES_SINCE = 6 * 1000 + 13;  // 6.13
constexpr long FINE_TIME_FILE_SYSTEMS[] = {
    0xEF53,      // ext2/3/4
    0x58465342,  // XFS
    0x9123683E,  // Btrfs
    0x01021994,  // tmpfs
};

// The running kernel's release as major * 1000 + minor, 0 when it cannot be told.
long kernel_release()
{
    utsname names;
    int major = 0;
    int minor = 0;
    if (uname(&names) != 0 || std::sscanf(names.release, "%d.%d", &major, &minor) != 2)
        return 0;
    return major * 1000L + minor;
}

bool fine_time_file_system(const std::string& dir)
{
    static const long release = kernel_release();
    struct statfs fs;
    if (release < FINE_TIMES_SINCE || statfs(dir.empty() ? "." : dir.c_str(), &fs) != 0)
        return false;
    for (long type : FINE_TIME_FILE_SYSTEMS)
        if (static_cast<long>(fs.f_type) == type)
            return true;
    return false;
}

// What is known of each file system, by device.
std::map<dev_t, bool> fine_times;

}  // namespace

bool times_show_later_changes(const std::string& dir, dev_t dev)
{
    auto known = fine_times.find(dev);
    if (known == fine_times.end())
        known = fine_times.emplace(dev, fine_time_file_system(dir)).first;
    return known->second;
}

void note_shared_time(dev_t dev)
{
    fine_times[dev] = false;
}
