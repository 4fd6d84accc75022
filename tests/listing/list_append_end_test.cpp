// Appends to FILES.BBS in one run: the end of the list is read before an append unless this
// run's last append left the list at the size it has, so whatever another program did to it
// in between (added a line without a line end, an end-of-file mark, replaced the list by one
// of the same size) the next entry still starts a line of its own. A list that is a link to
// a list is appended to through the link, as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "listing/file_list.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct BetweenCase {
    const char* name;
    // What another program does to the list `path` between the two appends.
    void (*between)(const std::string& path);
    const char* list;  // the list afterwards
};

void append(const std::string& path, const std::string& text)
{
    write_file(path, read_file(path) + text);
}

void nothing(const std::string&) {}
void add_line_without_end(const std::string& p)
{
    append(p, "X.ZIP x");
}
void add_line_with_cr(const std::string& p)
{
    append(p, "X.ZIP x\r");
}
void add_end_of_file_mark(const std::string& p)
{
    append(p, "\x1A");
}
// A new list of the same size as the one the first append left, but without a line end.
void replace_by_same_size(const std::string& p)
{
    write_file(p + ".new", std::string(read_file(p).size(), 'Z'));
    fs::rename(p + ".new", p);
}

void PrintTo(const BetweenCase& c, std::ostream* os)
{
    *os << c.name;
}

const BetweenCase BETWEEN_CASES[] = {
    {"Nothing", nothing, "A.ZIP a\r\nB.ZIP b\r\n"},
    {"LineWithoutEnd", add_line_without_end, "A.ZIP a\r\nX.ZIP x\r\nB.ZIP b\r\n"},
    {"LineEndingInCr", add_line_with_cr, "A.ZIP a\r\nX.ZIP x\r\nB.ZIP b\r\n"},
    {"EndOfFileMark", add_end_of_file_mark, "A.ZIP a\r\nB.ZIP b\r\n"},
    {"ReplacedBySameSize", replace_by_same_size, "ZZZZZZZZZ\r\nB.ZIP b\r\n"},
};

class ListBetweenAppends : public ::testing::TestWithParam<BetweenCase> {};

TEST_P(ListBetweenAppends, NextEntryStartsALine)
{
    TempDir dir;
    const std::string list = dir / "FILES.BBS";
    ASSERT_EQ(file_list_append(list, "A.ZIP a"), 1);
    GetParam().between(list);
    ASSERT_EQ(file_list_append(list, "B.ZIP b"), 1);
    EXPECT_EQ(read_file(list), GetParam().list);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListBetweenAppends, ::testing::ValuesIn(BETWEEN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ListAppendEnd, ExistingListWithoutLineEndGetsOneFirst)
{
    TempDir dir;
    const std::string list = dir / "FILES.BBS";
    write_file(list, "OLD.ZIP old");
    ASSERT_EQ(file_list_append(list, "A.ZIP a"), 1);
    ASSERT_EQ(file_list_append(list, "B.ZIP b"), 1);
    EXPECT_EQ(read_file(list), "OLD.ZIP old\r\nA.ZIP a\r\nB.ZIP b\r\n");
}

TEST(ListAppendEnd, ListRewrittenByARemovalIsReadAgain)
{
    TempDir dir;
    const std::string list = dir / "FILES.BBS";
    ASSERT_EQ(file_list_append(list, "A.ZIP a"), 1);
    ASSERT_EQ(file_list_append(list, "B.ZIP b"), 1);
    ASSERT_EQ(file_list_remove(list, "B.ZIP"), 1);
    append(list, "C.ZIP c");
    ASSERT_EQ(file_list_append(list, "D.ZIP d"), 1);
    EXPECT_EQ(read_file(list), "A.ZIP a\r\nC.ZIP c\r\nD.ZIP d\r\n");
}

TEST(ListAppendEnd, LinkToAListIsAppendedThrough)
{
    TempDir dir;
    const std::string real = dir / "real.txt";
    const std::string list = dir / "FILES.BBS";
    write_file(real, "OLD.ZIP old");
    fs::create_symlink(real, list);
    ASSERT_EQ(file_list_append(list, "A.ZIP a"), 1);
    ASSERT_EQ(file_list_append(list, "B.ZIP b"), 1);
    EXPECT_TRUE(fs::is_symlink(list));
    EXPECT_EQ(read_file(real), "OLD.ZIP old\r\nA.ZIP a\r\nB.ZIP b\r\n");
}

TEST(ListAppendEnd, ListInAnotherLetterCaseIsAppendedTo)
{
    TempDir dir;
    write_file(dir / "files.bbs", "OLD.ZIP old\r\n");
    ASSERT_EQ(file_list_append(dir / "FILES.BBS", "A.ZIP a"), 1);
    ASSERT_EQ(file_list_append(dir / "FILES.BBS", "B.ZIP b"), 1);
    EXPECT_FALSE(fs::exists(fs::path(dir / "FILES.BBS")));
    EXPECT_EQ(read_file(dir / "files.bbs"), "OLD.ZIP old\r\nA.ZIP a\r\nB.ZIP b\r\n");
}

}  // namespace
