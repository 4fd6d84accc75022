// File lists that are no regular files: never opened for reading or writing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "listing/file_list.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A read or an open that waits on a FIFO, or a read through /dev/zero, ends the test instead
// of the suite.
class Watchdog {
public:
    Watchdog() { alarm(20); }
    ~Watchdog() { alarm(0); }
};

struct TypeCase {
    const char* name;
    void (*make)(const std::string& path);
    int error;
};

const TypeCase TYPE_CASES[] = {
    {"Fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, EINVAL},
    {"LinkToDevZero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, EINVAL},
    {"Directory", [](const std::string& p) { fs::create_directory(p); }, EISDIR},
};

void PrintTo(const TypeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ListFileTypeTest : public testing::TestWithParam<TypeCase> {
protected:
    void SetUp() override { GetParam().make(list_); }

    TempDir dir_;
    std::string list_ = dir_ / "FILES.BBS";
};

TEST_P(ListFileTypeTest, HoldsNothing)
{
    Watchdog watchdog;
    EXPECT_FALSE(file_list_holds(list_, "OLD.ZIP"));
}

TEST_P(ListFileTypeTest, RemoveFailsWithoutOpeningIt)
{
    Watchdog watchdog;
    errno = 0;
    EXPECT_EQ(file_list_remove(list_, "OLD.ZIP"), 0);
    EXPECT_EQ(errno, GetParam().error);
}

TEST_P(ListFileTypeTest, AppendFailsWithoutOpeningIt)
{
    Watchdog watchdog;
    errno = 0;
    EXPECT_EQ(file_list_append(list_, "NEW.ZIP  [00] a new file"), 0);
    EXPECT_EQ(errno, GetParam().error);
    struct stat st;
    ASSERT_EQ(lstat(list_.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Cases, ListFileTypeTest, testing::ValuesIn(TYPE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
