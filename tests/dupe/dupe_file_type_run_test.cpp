// Whole tosses whose dupe file is no regular file: a FIFO, a link to /dev/zero or a directory
// is never read (a read would wait or go on for ever while the run holds the lock); the toss
// reports it as a dupe file it cannot use and keeps the TIC.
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

struct NotRegularCase {
    const char* name;
    void (*make)(const std::string& path);
    const char* reason;  // what the screen says after the file's name
};

const NotRegularCase NOT_REGULAR_CASES[] = {
    {"Fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
     "Invalid argument"},
    {"LinkToDevZero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
     "Invalid argument"},
    {"Directory", [](const std::string& p) { fs::create_directory(p); }, "Is a directory"},
};

void PrintTo(const NotRegularCase& c, std::ostream* out)
{
    *out << c.name;
}

class DupeFileType : public TossNode, public ::testing::WithParamInterface<NotRegularCase> {};

TEST_P(DupeFileType, IsReportedAndNeverRead)
{
    add_area(AREA);
    put_file_and_tic();
    build_databases();
    const std::string dupe_file = path("dupes/TESTFILE.DUP");
    GetParam().make(dupe_file);

    StartedProgram fendo(FENDO_BINARY, {}, dir.path(), "", RUN_LIMIT_SECONDS);
    RunResult run = fendo.finish();
    ASSERT_NE(run.exit_code, -1) << "the run did not end by itself\n" << run.out;
    EXPECT_EQ(run.exit_code, 4) << run.out;
    EXPECT_TRUE(logged('*', std::string("ERROR : Unable to write the dupe file of TESTFILE (") +
                                GetParam().reason + "); TIC kept"))
        << read_file(path("fendo.log"));
    EXPECT_TRUE(file_exists(path("inbound/TEST.TIC"))) << "the TIC was not kept";
    struct stat st;
    ASSERT_EQ(lstat(dupe_file.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode)) << "the dupe file was replaced";
}

INSTANTIATE_TEST_SUITE_P(Cases, DupeFileType, ::testing::ValuesIn(NOT_REGULAR_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
