// Directory searches: DOS patterns on real names without regard to case, sorted results.
#include "dosfs/find.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dosfs/dos_pattern.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Every name a search for `pattern` returns, in the order it returns them.
std::vector<std::string> found_names(const std::string& pattern, uint16_t attrib)
{
    std::vector<std::string> names;
    // Holds the current entry as well as the state of the search, so the same record has to go to
    // both calls.
    FindRecord rec;
    if (tmlFindFirst(pattern.c_str(), &rec, attrib) != 0)
        return names;
    // The first call has already filled the record, so its name is taken before the next entry is
    // asked for.
    do
        names.push_back(rec.name);
    while (tmlFindNext(&rec) == 0);
    return names;
}

using Names = std::vector<std::string>;

// Goes beyond the 8.3 form in length, blanks and number of dots, so a search that cut or altered
// names would show.
const std::string LONG_NAME = "Long File Name With Blanks.and.several.dots.archive.zip";

class FindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"a.tic", "B.TIC", "a.tic.bak", "readme", "x1.txt", "x22.txt"})
            write_file(tmp / name, "");
        write_file(tmp / LONG_NAME, "");
        fs::create_directory(tmp / "sub");
        // A directory whose name fits "*.tic", so the pattern alone cannot decide whether it is
        // found; the attribute must.
        fs::create_directory(tmp / "area.tic");
        write_file(tmp / "sub/in.TIC", "");
    }

    // Joins with a backslash, so these searches also run through the DOS separator.
    std::string in_tmp(const std::string& pattern) const { return tmp.path() + "\\" + pattern; }

    TempDir tmp;
};

TEST_F(FindTest, PatternsMatchRealNamesWithoutRegardToCase)
{
    // Results come in byte order, with capitals before small letters: B.TIC and the long name
    // stand before a.tic.
    const Names all_files = {"B.TIC",  LONG_NAME, "a.tic",  "a.tic.bak",
                             "readme", "x1.txt",  "x22.txt"};
    // TML_FIND_DIRS adds directories to the files and does not select directories alone. A missing
    // directory or an empty pattern after the separator finds nothing.
    struct Case {
        const char* pattern;
        uint16_t attrib;
        Names expected;
    } cases[] = {
        {"*", TML_FIND_FILES, all_files},
        {"*.*", TML_FIND_FILES, all_files},
        {"*.TIC", TML_FIND_FILES, {"B.TIC", "a.tic"}},
        {"*.tic", TML_FIND_DIRS, {"B.TIC", "a.tic", "area.tic"}},
        {"A.TIC", TML_FIND_FILES, {"a.tic"}},
        {"b.tic", TML_FIND_FILES, {"B.TIC"}},
        {"README", TML_FIND_FILES, {"readme"}},
        {"readme.*", TML_FIND_FILES, {"readme"}},
        {"*.", TML_FIND_FILES, {"readme"}},
        {"x?.txt", TML_FIND_FILES, {"x1.txt"}},
        {"X*.TXT", TML_FIND_FILES, {"x1.txt", "x22.txt"}},
        {"*.BAK", TML_FIND_FILES, {"a.tic.bak"}},
        {"long*", TML_FIND_FILES, {LONG_NAME}},
        {"*",
         TML_FIND_DIRS,
         {"B.TIC", LONG_NAME, "a.tic", "a.tic.bak", "area.tic", "readme", "sub", "x1.txt",
          "x22.txt"}},
        {"SUB", TML_FIND_FILES, {}},
        {"SUB", TML_FIND_DIRS, {"sub"}},
        {"SUB\\*.TIC", TML_FIND_FILES, {"in.TIC"}},
        {"sub/IN.tic", TML_FIND_FILES, {"in.TIC"}},
        {"nothing*", TML_FIND_DIRS, {}},
        {"missing\\*.*", TML_FIND_DIRS, {}},
        {"sub\\", TML_FIND_DIRS, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found_names(in_tmp(c.pattern), c.attrib), c.expected) << c.pattern;
}

TEST_F(FindTest, NamesOnlyFindTheSameEntriesWithoutSizeOrTimes)
{
    // Entries whose type the directory tells, and links that must be followed to know it.
    ASSERT_EQ(mkfifo((tmp / "pipe.tic").c_str(), 0600), 0);
    fs::create_symlink(tmp / "B.TIC", tmp / "link.tic");
    // Links are classified by their target: this one counts as a directory, link.tic as a file,
    // and broken.tic as neither.
    fs::create_symlink(tmp / "sub", tmp / "linkdir.tic");
    fs::create_symlink(tmp / "gone", tmp / "broken.tic");
    write_file(tmp / "big.tic", "12345");
    // The search with TML_FIND_NAMES may skip work, but the set and order of names must equal
    // those of the full search. That is checked by comparing the two, not by a fixed list.
    for (const char* pattern : {"*", "*.tic", "link*", "pipe.tic", "broken.tic", "big.tic"})
        for (uint16_t attrib : {TML_FIND_FILES, TML_FIND_DIRS})
            EXPECT_EQ(found_names(in_tmp(pattern), attrib | TML_FIND_NAMES),
                      found_names(in_tmp(pattern), attrib))
                << pattern << " " << attrib;
    EXPECT_EQ(found_names(in_tmp("*.tic"), TML_FIND_FILES),
              (Names{"B.TIC", "a.tic", "big.tic", "link.tic"}));
    FindRecord rec;
    ASSERT_EQ(tmlFindFirst(in_tmp("big*").c_str(), &rec, TML_FIND_FILES | TML_FIND_NAMES), 0);
    // The file has five bytes, so the 0 shows that the size was not filled in; the full search
    // below gives 5.
    EXPECT_EQ(rec.size, 0u);
    EXPECT_EQ(rec.wr_date, 0);
    ASSERT_EQ(tmlFindFirst(in_tmp("big*").c_str(), &rec, TML_FIND_FILES), 0);
    EXPECT_EQ(rec.size, 5u);
}

TEST_F(FindTest, DotEntriesAreFoundOnlyWhenNamed)
{
    // The listing leaves out "." and "..", although "*" would fit them; a pattern that names one
    // exactly gets it.
    EXPECT_EQ(found_names(in_tmp("sub\\*"), TML_FIND_DIRS), Names{"in.TIC"});
    EXPECT_EQ(found_names(in_tmp("sub\\."), TML_FIND_DIRS), Names{"."});
    EXPECT_EQ(found_names(in_tmp("sub\\.."), TML_FIND_DIRS), Names{".."});
    // Other dot files are ordinary files on Linux.
    write_file(tmp / ".hidden", "");
    EXPECT_EQ(found_names(in_tmp(".h*"), TML_FIND_FILES), Names{".hidden"});
}

TEST_F(FindTest, RecordCarriesAttributeSizeAndLocalDosTime)
{
    write_file(tmp / "sub/data.bin", std::string(1234, 'x'));
    // The value is copied below, because a later setenv may invalidate the pointer. The pointer
    // itself is kept only to tell an unset TZ from an empty one.
    const char* old_tz = getenv("TZ");
    std::string saved = old_tz ? old_tz : "";
    // 2023-07-14 13:45:36 UTC.
    const time_t stamp = 1689342336;
    // Access and modification time are both set to the fixed stamp, which makes the expected
    // fields independent of when the test runs.
    timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (tmp / "sub/data.bin").c_str(), times, 0), 0);

    struct Case {
        // POSIX zone strings count westward, so "XYZ-5" lies five hours east of UTC: 13 + 5 = 18
        // hours, still the same day.
        const char* tz;
        int hour;
    } zones[] = {{"UTC0", 13}, {"XYZ-5", 18}};
    for (const Case& z : zones) {
        setenv("TZ", z.tz, 1);
        FindRecord rec;
        ASSERT_EQ(tmlFindFirst(in_tmp("SUB\\DATA.BIN").c_str(), &rec, TML_FIND_FILES), 0);
        EXPECT_STREQ(rec.name, "data.bin");
        EXPECT_EQ(rec.attrib, 0);
        EXPECT_EQ(rec.size, 1234u);
        // Year since 1980, month and day are packed from the high bits down: 43 << 9 | 7 << 5 | 14
        // = 22254.
        EXPECT_EQ(rec.wr_date, (2023 - 1980) << 9 | 7 << 5 | 14) << z.tz;
        // DOS keeps seconds in steps of two, so 36 is stored as 18. For UTC this gives 13 << 11 |
        // 45 << 5 | 18 = 28082.
        EXPECT_EQ(rec.wr_time, z.hour << 11 | 45 << 5 | 36 / 2) << z.tz;
    }
    if (old_tz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // Makes the C library take up the restored zone, so later tests do not run with the last one
    // set above.
    tzset();

    FindRecord dir;
    ASSERT_EQ(tmlFindFirst(in_tmp("Sub").c_str(), &dir, TML_FIND_DIRS), 0);
    EXPECT_EQ(dir.attrib, 0x10);
}

TEST_F(FindTest, TimesBeforeDosEraAreClamped)
{
    // Zero seconds is the start of 1970, ten years before the first date the DOS format can hold.
    timespec times[2] = {{0, 0}, {0, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (tmp / "readme").c_str(), times, 0), 0);
    FindRecord rec;
    ASSERT_EQ(tmlFindFirst(in_tmp("readme").c_str(), &rec, TML_FIND_FILES), 0);
    // The lowest valid date: year field 0 for 1980, month 1, day 1, which packs to 33. A plain
    // subtraction would have given a negative year.
    EXPECT_EQ(rec.wr_date, 1 << 5 | 1);
    EXPECT_EQ(rec.wr_time, 0);
}

TEST_F(FindTest, NestedSearchesKeepTheirOwnState)
{
    fs::create_directory(tmp / "other");
    write_file(tmp / "other/one.tic", "");
    write_file(tmp / "other/two.tic", "");
    std::vector<std::string> seen;
    FindRecord outer;
    ASSERT_EQ(tmlFindFirst(in_tmp("*").c_str(), &outer, TML_FIND_DIRS), 0);
    do {
        // Files are skipped by the directory bit 0x10. area.tic passes this test but is empty and
        // adds nothing.
        if (!(outer.attrib & 0x10))
            continue;
        // A complete second search, with a record of its own, runs between two steps of the outer
        // one. The outer search must go on afterwards, or "sub", which sorts after "other", would
        // be missing from the result.
        for (const std::string& inner :
             found_names(in_tmp(std::string(outer.name) + "\\*.tic"), TML_FIND_FILES))
            seen.push_back(std::string(outer.name) + "/" + inner);
    } while (tmlFindNext(&outer) == 0);
    EXPECT_EQ(seen, (Names{"other/one.tic", "other/two.tic", "sub/in.TIC"}));
}

TEST_F(FindTest, SearchEndsStayEnded)
{
    FindRecord fresh;
    // A record that was never searched with must report the end, so its default state has to be
    // valid.
    EXPECT_NE(tmlFindNext(&fresh), 0);

    FindRecord rec;
    ASSERT_EQ(tmlFindFirst(in_tmp("x1.txt").c_str(), &rec, TML_FIND_FILES), 0);
    EXPECT_NE(tmlFindNext(&rec), 0);
    // Asking again after the end gives the end again and does not restart the search.
    EXPECT_NE(tmlFindNext(&rec), 0);

    // A new search that finds nothing drops what was left of the old one.
    ASSERT_EQ(tmlFindFirst(in_tmp("x*.txt").c_str(), &rec, TML_FIND_FILES), 0);
    // "x*.txt" had two matches and only x1.txt was taken, so x22.txt was still waiting when this
    // search replaced the old one.
    EXPECT_NE(tmlFindFirst(in_tmp("none*").c_str(), &rec, TML_FIND_FILES), 0);
    EXPECT_NE(tmlFindNext(&rec), 0);
}

// "*.*" also fits a name without a dot, and "FOO.*" fits plain foo, while "*." fits only names
// without an extension. A "?" needs one character and does not stand for a dot, so "A?B.*" misses
// "a.b". Case is ignored for ASCII letters alone: \xE9 and \xC9 stay different bytes, while t and
// T match.
TEST(DosPatternTest, FollowsTheDosRules)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.TIC", "a.tic", true},
        {"*.TIC", "A.TIC", true},
        {"*.TIC", "a.tic.bak", false},
        {"*.TIC", "x.b.tic", true},
        {"*.TIC", ".tic", true},
        {"*.*", "noext", true},
        {"*.*", "a.b.c", true},
        {"FOO.*", "foo", true},
        {"FOO.*", "foo.zip", true},
        {"FOO.*", "foobar", false},
        {"A?B.*", "a.b", false},
        {"*.", "readme", true},
        {"*.", "a.txt", false},
        {"?", "a", true},
        {"?", "ab", false},
        {"??.TXT", "a.txt", false},
        {"TK*.TIC", "tk123456.tic", true},
        {"tk*.tic", "TKX.TIC.BAD", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"*.msg", "12.MSG", true},
        {"\xE9t\xE9", "\xC9T\xC9", false},
        {"\xE9t\xE9", "\xE9T\xE9", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos_pattern_match(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

}  // namespace
