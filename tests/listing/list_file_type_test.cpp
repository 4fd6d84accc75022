// File lists that are no regular files: never opened for reading or writing.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "listing/file_list.h"
#include "support/odd_file.h"
#include "support/temp_dir.h"

namespace {

// Runs three checks on each entry of ODD_FILES, whose make call gets the list path before the test
// body. The lookup must give false. Remove and append must return 0 with the case's own error in
// errno.
class ListFileTypeTest : public testing::TestWithParam<OddFile> {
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
    // Cleared so that an error left by SetUp cannot pass for this call's.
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
    EXPECT_TRUE(is_odd_file(list_));
}

INSTANTIATE_TEST_SUITE_P(Cases, ListFileTypeTest, testing::ValuesIn(ODD_FILES), odd_file_name);

}  // namespace
