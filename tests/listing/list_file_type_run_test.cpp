// Whole tosses whose file list is no regular file: a FIFO, a link to /dev/zero or a directory
// in place of FILES.BBS is never read nor written (an open of a FIFO waits, /dev/zero never
// ends) while the run holds the lock; the toss reports the list and keeps the TIC.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/run.h"
#include "support/toss_node.h"

namespace {

namespace fs = std::filesystem;

// Long enough for any run under a sanitizer, short enough that a run that hangs fails soon.
constexpr int RUN_LIMIT_SECONDS = 20;

struct ListCase {
    const char* name;
    void (*make)(const std::string& path);
    const char* reason;
    bool file_there;  // the area holds TEST.ZIP already, so its entry leaves the list first
};

void fifo(const std::string& p)
{
    ASSERT_EQ(mkfifo(p.c_str(), 0644), 0);
}
void zero_link(const std::string& p)
{
    fs::create_symlink("/dev/zero", p);
}
void directory(const std::string& p)
{
    fs::create_directory(p);
}

const ListCase LIST_CASES[] = {
    {"FifoNewFile", fifo, "Invalid argument", false},
    {"FifoFileReplaced", fifo, "Invalid argument", true},
    {"LinkToDevZeroNewFile", zero_link, "Invalid argument", false},
    {"LinkToDevZeroFileReplaced", zero_link, "Invalid argument", true},
    {"DirectoryFileReplaced", directory, "Is a directory", true},
};

void PrintTo(const ListCase& c, std::ostream* out)
{
    *out << c.name;
}

class ListFileType : public TossNode, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListFileType, IsReportedAndNeverRead)
{
    const ListCase& c = GetParam();
    add_area(AREA, {{"replace_ok", "true"}});
    put_file_and_tic();
    build_databases();
    if (c.file_there)
        put("areas/TESTFILE/TEST.ZIP", "the older version");
    const std::string list = path("areas/TESTFILE/FILES.BBS");
    c.make(list);

    StartedProgram fendo(FENDO_BINARY, {}, dir.path(), "", RUN_LIMIT_SECONDS);
    RunResult run = fendo.finish();
    ASSERT_NE(run.exit_code, -1) << "the run did not end by itself\n" << run.out;
    EXPECT_EQ(run.exit_code, 4) << run.out;
    EXPECT_TRUE(logged('*', "ERROR : Unable to write " + list + " (" + c.reason + "); TIC kept"))
        << read_file(path("fendo.log"));
    EXPECT_TRUE(file_exists(path("inbound/TEST.TIC"))) << "the TIC was not kept";
    struct stat st;
    ASSERT_EQ(lstat(list.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode)) << "the list was replaced";
}

INSTANTIATE_TEST_SUITE_P(Cases, ListFileType, ::testing::ValuesIn(LIST_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
