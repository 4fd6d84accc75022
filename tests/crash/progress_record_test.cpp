// The progress record read back: the systems it names, whatever blanks an area tag holds, in
// the lines this version writes and in those of earlier versions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tic/toss_progress.h"

namespace {

struct RecordCase {
    const char* name;
    std::string lines;  // after the TIC and DEST lines
    std::vector<ProgressSend> sends;
};

void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgressRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(ProgressRecord, NamesEverySystemWithItsAreaAndTic)
{
    std::unique_ptr<TossProgress> toss =
        parse_progress("TIC TEST.TIC\nID 1.2.3\nDEST /a/TEST.ZIP\n" + GetParam().lines);
    ASSERT_TRUE(toss);
    EXPECT_EQ(toss->id, "1.2.3");
    ASSERT_EQ(toss->sends.size(), GetParam().sends.size());
    for (std::size_t i = 0; i < toss->sends.size(); ++i) {
        EXPECT_EQ(toss->sends[i].area, GetParam().sends[i].area) << i;
        EXPECT_EQ(toss->sends[i].address, GetParam().sends[i].address) << i;
        EXPECT_EQ(toss->sends[i].tic, GetParam().sends[i].tic) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ProgressRecord,
    testing::Values(
        RecordCase{"TagWithBlanks",
                   "FOR MY  FILES \nTO 2:280/3@fidonet /t/TK1.TIC\n",
                   {{"MY  FILES ", "2:280/3@fidonet", "/t/TK1.TIC"}}},
        RecordCase{
            "TicPathWithABlank",
            "FOR MY FILES\nTO 2:280/3@fidonet /t out/TK1.TIC\nFOR B\nTO 2:280/5@fidonet\n",
            {{"MY FILES", "2:280/3@fidonet", "/t out/TK1.TIC"}, {"B", "2:280/5@fidonet", ""}}},
        RecordCase{"ACutToLineIsNone", "FOR MY FILES\nTO 2:280/3@fidonet /t/TK", {}},
        RecordCase{"EarlierVersion",
                   "SEND TESTFILE 2:280/3@fidonet /t/TK1.TIC\nSEND TESTFILE 2:280/5\n",
                   {{"TESTFILE", "2:280/3@fidonet", "/t/TK1.TIC"}, {"TESTFILE", "2:280/5", ""}}},
        RecordCase{"EarlierVersionWithABlankInTheTag",
                   "SEND MY FILES 2:280/3.1@fidonet /t/TK1.TIC\nSEND MY FILES 3:1/2\n",
                   {{"MY FILES", "2:280/3.1@fidonet", "/t/TK1.TIC"}, {"MY FILES", "3:1/2", ""}}},
        RecordCase{"EarlierVersionWithoutAnAddressForm", "SEND A B C D\n", {{"A", "B", "C D"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressRecordWrite, ReadsBackWhatItWrote)
{
    TempDir dir;
    std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    ASSERT_EQ(progress_open(), 1);
    TossProgress toss;
    toss.tic_name = "T 1.TIC";
    toss.id = new_toss_id();
    toss.dest = "/a/T.ZIP";
    ASSERT_EQ(progress_start(toss), 1);
    ASSERT_EQ(progress_send(" A  B ", "2:280/3@fidonet", "/t x/TK1.TIC"), 1);
    ASSERT_EQ(progress_send("C", "2:280/4@fidonet", ""), 1);
    ASSERT_EQ(progress_open(), 1);
    const TossProgress* read = progress_pending();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->tic_name, "T 1.TIC");
    EXPECT_EQ(read->id, toss.id);
    std::string tic;
    EXPECT_EQ(progress_sent(" A  B ", "2:280/3@fidonet", &tic), ProgressSent::done);
    EXPECT_EQ(progress_sent("C", "2:280/4@fidonet", &tic), ProgressSent::again);
    EXPECT_EQ(progress_sent("A", "2:280/3@fidonet", &tic), ProgressSent::not_yet);
    EXPECT_NE(new_toss_id(), toss.id);
    EXPECT_EQ(progress_clear(), 1);
    std::filesystem::current_path(cwd);
}

}  // namespace
