// Files that are no regular files in the place of one a run reads or writes: a FIFO (an open
// waits for a writer), a link to /dev/zero (a read never ends) and a directory.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>

// One kind of such a file: how a test makes one at a path, the error an open of it by a run
// ends with, and how the screen and the log name that error.
struct OddFile {
    const char* name;
    void (*make)(const std::string& path);
    int error;
    const char* reason;
};

// Makes a FIFO at `path`; fails the test when it cannot.
void make_fifo(const std::string& path);
// Makes a symbolic link to /dev/zero at `path`.
void make_link_to_dev_zero(const std::string& path);
// Makes an empty directory at `path`.
void make_directory(const std::string& path);

inline constexpr OddFile FIFO = {"Fifo", make_fifo, EINVAL, "Invalid argument"};
inline constexpr OddFile LINK_TO_DEV_ZERO = {"LinkToDevZero", make_link_to_dev_zero, EINVAL,
                                             "Invalid argument"};
inline constexpr OddFile DIRECTORY = {"Directory", make_directory, EISDIR, "Is a directory"};
// Each kind, for a table of test cases.
inline constexpr OddFile ODD_FILES[] = {FIFO, LINK_TO_DEV_ZERO, DIRECTORY};

// Prints the kind's name, for the test names of a table of these.
void PrintTo(const OddFile& file, std::ostream* out);
// The kind's name as the name of a test case.
std::string odd_file_name(const testing::TestParamInfo<OddFile>& info);

// True when `path` is there and is no regular file (a link is not followed).
bool is_odd_file(const std::string& path);

// Ends the test program with SIGALRM when the test is still running after 20 seconds: a read
// that waits on a FIFO or goes on through /dev/zero ends the test instead of the suite.
class Watchdog {
public:
    Watchdog();
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

// Long enough for any run under a sanitizer, short enough that a run that hangs fails soon.
constexpr int ODD_FILE_RUN_LIMIT_SECONDS = 20;
