/*
 * Makes paths that are not regular files, and limits a test's run time with a process-wide alarm.
 */
#include "support/odd_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

void make_fifo(const std::string& path)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
}

void make_link_to_dev_zero(const std::string& path)
{
    std::filesystem::create_symlink("/dev/zero", path);
}

void make_directory(const std::string& path)
{
    std::filesystem::create_directory(path);
}

void PrintTo(const OddFile& file, std::ostream* out)
{
    *out << file.name;
}

std::string odd_file_name(const testing::TestParamInfo<OddFile>& info)
{
    return info.param.name;
}

bool is_odd_file(const std::string& path)
{
    // lstat examines a link itself, so even a link to a regular file counts as odd; a missing path
    // gives false.
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

Watchdog::Watchdog()
{
    alarm(20);
}

Watchdog::~Watchdog()
{
    alarm(0);
}
