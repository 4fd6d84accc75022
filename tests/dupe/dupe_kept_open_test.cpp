// The dupe files that a run appends to stay open between appends: whatever happens to a file
// between two appends (another program replaces, deletes or moves it; maintenance rewrites
// it), the next line goes to the file the name stands for then; more files than are kept open
// all get their lines; closing them at the end closes every one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dupe/dupe_append.h"
#include "dupe_fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The number of descriptors this process has open.
// The process's open descriptors, but for the inotify one that the file layer makes at its
// first directory lookup and keeps for the process.
int open_descriptors()
{
    int count = 0;
    std::error_code gone;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
        count += fs::read_symlink(entry.path(), gone) != "anon_inode:inotify";
    return count;
}

// The names that the lines of a dupe file's text start with.
std::string names_in(const std::string& text)
{
    std::string names;
    for (const std::string& line : split_lines(text, "\r\n"))
        if (!line.empty())
            names += (names.empty() ? "" : " ") + line.substr(0, line.find(' '));
    return names;
}

struct BetweenCase {
    const char* name;
    // What happens to the dupe file `path` (FILES.DUP) between the two appends.
    void (*between)(const std::string& path);
    const char* names;        // the names of FILES.DUP's lines afterwards
    const char* moved_names;  // those of MOVED.DUP ("" when there is none)
};

void nothing(const std::string&) {}

void replace_by_rename(const std::string& path)
{
    write_file(path + ".new", "OTHER.ZIP 1 2\r\n");
    fs::rename(path + ".new", path);
}

void delete_it(const std::string& path)
{
    fs::remove(path);
}

void move_away(const std::string& path)
{
    fs::rename(path, fs::path(path).parent_path() / "MOVED.DUP");
}

void rewrite_by_maintenance(const std::string& path)
{
    ASSERT_EQ(write_numbered_dupes(path, 2, 0x100), 1);
}

void replace_in_place(const std::string& path)
{
    write_file(path, "INPLACE.ZIP 1 2\r\n");
}

void PrintTo(const BetweenCase& c, std::ostream* os)
{
    *os << c.name;
}

const BetweenCase BETWEEN_CASES[] = {
    {"Nothing", nothing, "FIRST.ZIP SECOND.ZIP", ""},
    {"ReplacedByRename", replace_by_rename, "OTHER.ZIP SECOND.ZIP", ""},
    {"Deleted", delete_it, "SECOND.ZIP", ""},
    {"MovedAway", move_away, "SECOND.ZIP", "FIRST.ZIP"},
    {"RewrittenByMaintenance", rewrite_by_maintenance, "F1.ZIP F2.ZIP SECOND.ZIP", ""},
    {"RewrittenInPlace", replace_in_place, "INPLACE.ZIP SECOND.ZIP", ""},
};

class DupeBetweenAppends : public DupeTest, public ::testing::WithParamInterface<BetweenCase> {};

TEST_P(DupeBetweenAppends, NextLineGoesToTheFileNamed)
{
    const std::string file = dupe_path("FILES.DUP");
    ASSERT_EQ(record("FILES", "FIRST.ZIP", 0x11), 1);
    GetParam().between(file);
    ASSERT_EQ(record("FILES", "SECOND.ZIP", 0x22), 1);
    EXPECT_EQ(names_in(read_file(file)), GetParam().names) << read_file(file);
    const std::string moved = dupe_path("MOVED.DUP");
    EXPECT_EQ(file_exists(moved) ? names_in(read_file(moved)) : "", GetParam().moved_names);
}

INSTANTIATE_TEST_SUITE_P(Cases, DupeBetweenAppends, ::testing::ValuesIn(BETWEEN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DupeTest, MoreFilesThanKeptOpenAllGetTheirLines)
{
    const int areas = static_cast<int>(DUPE_FILES_KEPT_OPEN) + 6;
    const int before = open_descriptors();
    for (const char* name : {"FIRST.ZIP", "SECOND.ZIP", "THIRD.ZIP"}) {
        for (int a = 0; a < areas; ++a)
            ASSERT_EQ(record(("AREA" + std::to_string(a)).c_str(), name, 0x10), 1) << a;
        EXPECT_LE(open_descriptors(), before + static_cast<int>(DUPE_FILES_KEPT_OPEN));
    }
    for (int a = 0; a < areas; ++a) {
        std::string text = read_file(dupe_path("AREA" + std::to_string(a) + ".DUP"));
        EXPECT_EQ(names_in(text), "FIRST.ZIP SECOND.ZIP THIRD.ZIP") << a;
    }
    std::string failed;
    EXPECT_TRUE(close_dupe_files(&failed)) << failed;
    EXPECT_EQ(open_descriptors(), before);
}

TEST_F(DupeTest, AFileUsedBetweenManyOthersGetsEveryLine)
{
    const int before = open_descriptors();
    ASSERT_EQ(record("FILES", "F0.ZIP", 1), 1);
    for (int a = 0; a < static_cast<int>(DUPE_FILES_KEPT_OPEN) * 2; ++a) {
        ASSERT_EQ(record(("AREA" + std::to_string(a)).c_str(), "X.ZIP", 2), 1);
        ASSERT_EQ(record("FILES", ("F" + std::to_string(a + 1) + ".ZIP").c_str(), 1), 1);
    }
    EXPECT_EQ(split_lines(read_file(dupe_path("FILES.DUP")), "\r\n").size(),
              DUPE_FILES_KEPT_OPEN * 2 + 1);
    EXPECT_LE(open_descriptors(), before + static_cast<int>(DUPE_FILES_KEPT_OPEN));
}

}  // namespace
