// Report texts in the node directory: what a run appends is what the next run reads back.
#include "report/report_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "support/temp_dir.h"

namespace {

// Runs each test in a node directory of its own: the texts are named relative to it.
class ReportFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(getcwd(old_dir_, sizeof old_dir_), nullptr);
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(old_dir_), 0); }

    TempDir dir_;
    char old_dir_[4096] = {};
};

}  // namespace

TEST_F(ReportFile, EntriesWithAndWithoutIdentityAndABreakAreReadBack)
{
    ReportText written;
    // A toss of an earlier version has no identity.
    ASSERT_TRUE(append_report_entry(3, &written, "", 24, "Header\nOLD.ZIP\n"));
    ASSERT_TRUE(append_report_entry(3, &written, "6790.1.2.3", 50, "NEW.ZIP\n"));
    ASSERT_TRUE(append_report_break(3, &written, "More follows\n"));

    std::string bytes = read_file(dir_ / "fendo.rp3");
    ReportText read;
    ASSERT_TRUE(load_report_file(3, &read));
    // No record is taken for one that a kill cut short.
    EXPECT_EQ(read_file(dir_ / "fendo.rp3"), bytes);
    ASSERT_EQ(read.messages.size(), 1u);
    EXPECT_EQ(read.messages[0].text, "Header\nOLD.ZIP\nNEW.ZIP\nMore follows\n");
    EXPECT_TRUE(read.messages[0].split);
    EXPECT_EQ(read.last_tag, "6790.1.2.3");
    EXPECT_EQ(read.total, 50);
    EXPECT_TRUE(read.continued);
}
