// Renaming a failed TIC: the first free name of .BAD, .BA1 ... .BA9, .B10 ... .B99, .100 ...
// keeps every earlier failure.
#include "tic/tic_fail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "log/error.h"
#include "support/temp_dir.h"

namespace {

// The extension of the n-th name a failed TIC may get.
std::string bad_ext(int n)
{
    if (n == 0)
        return "BAD";
    std::string number = std::to_string(n);
    // The digits push out the tail of BAD, so the result stays three characters long up to n =
    // 999: 7 gives BA7, 42 gives B42, 100 keeps no letter at all.
    return std::string("BAD").substr(0, 3 - std::min<size_t>(3, number.size())) + number;
}

struct BadNameCase {
    int taken;             // the first `taken` names exist already
    const char* expected;  // the extension the TIC gets
};

class TicFailName : public ::testing::TestWithParam<BadNameCase> {};

TEST_P(TicFailName, TakesFirstFreeName)
{
    TempDir dir;
    // Each earlier file gets its own number as content, so the loop after the call notices one
    // that was overwritten or swapped.
    for (int n = 0; n < GetParam().taken; ++n)
        write_file(dir / ("X." + bad_ext(n)), "earlier " + std::to_string(n));
    write_file(dir / "X.TIC", "the failed TIC");
    err = ERR_SECURITY;

    EXPECT_EQ(tic_fail((dir / "X.TIC").c_str()), 1);

    EXPECT_FALSE(file_exists(dir / "X.TIC"));
    EXPECT_EQ(read_file(dir / (std::string("X.") + GetParam().expected)), "the failed TIC");
    for (int n = 0; n < GetParam().taken; ++n)
        EXPECT_EQ(read_file(dir / ("X." + bad_ext(n))), "earlier " + std::to_string(n));
}

// The counts sit where the number gains a digit. With 10 taken, BAD and BA1 to BA9 exist, so B10
// is next.
INSTANTIATE_TEST_SUITE_P(Toss, TicFailName,
                         ::testing::Values(BadNameCase{0, "BAD"}, BadNameCase{1, "BA1"},
                                           BadNameCase{10, "B10"}, BadNameCase{100, "100"}));

TEST(TicFail, NameTakenInOtherCaseCountsAsTaken)
{
    TempDir dir;
    // On a case-sensitive file system X.BAD would still be free here; the lower-case file must
    // block it all the same.
    write_file(dir / "X.bad", "earlier");
    write_file(dir / "X.TIC", "the failed TIC");
    err = ERR_SECURITY;

    EXPECT_EQ(tic_fail((dir / "X.TIC").c_str()), 1);
    EXPECT_EQ(read_file(dir / "X.bad"), "earlier");
    EXPECT_EQ(read_file(dir / "X.BA1"), "the failed TIC");
}

TEST(TicFail, KeepsTicWhenNoNameIsFree)
{
    TempDir dir;
    // Numbers 0 to 999 use up each name from BAD to 999.
    for (int n = 0; n < 1000; ++n)
        write_file(dir / ("X." + bad_ext(n)), "");
    write_file(dir / "X.TIC", "the failed TIC");
    err = ERR_SECURITY;

    EXPECT_EQ(tic_fail((dir / "X.TIC").c_str()), 0);
    EXPECT_EQ(read_file(dir / "X.TIC"), "the failed TIC");
}

TEST(TicFail, ReplacesOnlyTheExtensionOfTheName)
{
    TempDir dir;
    // The only dot in the path belongs to the directory, so cutting at the last dot of the full
    // path would yield in.BAD.
    std::string sub = dir / "in.box";
    std::filesystem::create_directory(sub);
    write_file(sub + "/NOEXT", "tic");
    err = ERR_SECURITY;

    EXPECT_EQ(tic_fail((sub + "/NOEXT").c_str()), 1);
    EXPECT_EQ(read_file(sub + "/NOEXT.BAD"), "tic");
}

}  // namespace
