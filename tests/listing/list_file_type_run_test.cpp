// Whole tosses whose file list is no regular file: a FIFO, a link to /dev/zero or a directory
// in place of FILES.BBS is never read nor written (an open of a FIFO waits, /dev/zero never
// ends) while the run holds the lock; the toss reports the list and keeps the TIC.
#include <gtest/gtest.h>

#include <string>

#include "support/odd_file.h"
#include "support/run.h"
#include "support/toss_node.h"

namespace {

// A list of the kind `type` in an area that holds TEST.ZIP already (`file_there`, so its entry
// leaves the list first) or not.
struct ListCase {
    OddFile type;
    bool file_there;
};

const ListCase LIST_CASES[] = {
    {FIFO, false},     {FIFO, true}, {LINK_TO_DEV_ZERO, false}, {LINK_TO_DEV_ZERO, true},
    {DIRECTORY, true},
};

std::string case_name(const ListCase& c)
{
    return std::string(c.type.name) + (c.file_there ? "FileReplaced" : "NewFile");
}

void PrintTo(const ListCase& c, std::ostream* out)
{
    *out << case_name(c);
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
    c.type.make(list);

    RunResult run = run_program(FENDO_BINARY, {}, dir.path(), "", ODD_FILE_RUN_LIMIT_SECONDS);
    ASSERT_NE(run.exit_code, -1) << "the run did not end by itself\n" << run.out;
    EXPECT_EQ(run.exit_code, 4) << run.out;
    EXPECT_TRUE(
        logged('*', "ERROR : Unable to write " + list + " (" + c.type.reason + "); TIC kept"))
        << read_file(path("fendo.log"));
    EXPECT_TRUE(file_exists(path("inbound/TEST.TIC"))) << "the TIC was not kept";
    EXPECT_TRUE(is_odd_file(list)) << "the list was replaced";
}

INSTANTIATE_TEST_SUITE_P(Cases, ListFileType, ::testing::ValuesIn(LIST_CASES),
                         [](const auto& info) { return case_name(info.param); });

}  // namespace
