// The file list of an area: its path, appending entries and removing them.
#include "listing/file_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "system/fixed_field.h"

namespace {

// Names of the entries in `dir`, to see that no temporary or second list was left behind.
std::vector<std::string> dir_entries(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // The order a directory_iterator gives is unspecified, so the names are sorted before the
    // tests compare them with an exact vector.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `action` while no file of this process may grow beyond `limit` bytes: a full disk.
template <typename Action>
auto with_file_size_limit(rlim_t limit, Action action)
{
    // The guard needs a name: an unnamed temporary would be gone at the end of this statement,
    // before the action runs.
    FileSizeLimit full_disk(limit);
    // The result is computed while the guard still lives, so callers check it, and read the list
    // back, only after this function has returned.
    return action();
}

// A test name made of a case's `what`.
template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info)
{
    // Test names in gtest may hold only letters, digits and underscores and must differ within a
    // suite: "CR LF end" becomes "CR_LF_end". Two cases whose `what` differs only in blanks or
    // punctuation would therefore clash. The cast is needed because isalnum is undefined for
    // negative char values.
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// Without a `what`, these cases go by the running numbers gtest gives them.
struct PathCase {
    const char* directory;
    const char* list_name;
    const char* expected;
};

class FileListPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(FileListPath, JoinsOrTakesTheName)
{
    // The braces zero the whole record, so the two fields set below are the only ones with
    // content.
    AreaRecord area{};
    set_field(area.directory, GetParam().directory);
    set_field(area.list_name, GetParam().list_name);
    EXPECT_EQ(file_list_path(&area), GetParam().expected);
}

// A directory that ends in neither separator gets a backslash, even one written with slashes:
// "/srv/pics" and "LISTS\\PICS.LST" give "/srv/pics\\LISTS\\PICS.LST". A trailing separator of
// either kind is not doubled. A list name that starts with a separator or with a drive letter and
// colon is taken as it stands and the directory is dropped, for "D:PICS.LST" too, which has no
// separator at all.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileListPath,
    ::testing::Values(PathCase{"C:\\FILES\\PICS", "FILES.BBS", "C:\\FILES\\PICS\\FILES.BBS"},
                      PathCase{"C:\\FILES\\PICS\\", "FILES.BBS", "C:\\FILES\\PICS\\FILES.BBS"},
                      PathCase{"/srv/pics/", "FILES.BBS", "/srv/pics/FILES.BBS"},
                      PathCase{"/srv/pics", "LISTS\\PICS.LST", "/srv/pics\\LISTS\\PICS.LST"},
                      PathCase{"/srv/pics", "\\LISTS\\PICS.LST", "\\LISTS\\PICS.LST"},
                      PathCase{"/srv/pics", "D:\\PICS.LST", "D:\\PICS.LST"},
                      PathCase{"/srv/pics", "D:PICS.LST", "D:PICS.LST"},
                      PathCase{"/srv/pics", "/var/lists/pics.lst", "/var/lists/pics.lst"}));

TEST(IsFilesBbs, OnlyThePlainNameInAnyCase)
{
    // The whole string has to match apart from letter case: a trailing blank or a path in front is
    // enough to say no.
    const std::pair<const char*, bool> cases[] = {{"FILES.BBS", true},
                                                  {"files.bbs", true},
                                                  {"Files.Bbs", true},
                                                  {"FILES.BB", false},
                                                  {"FILES.BBS ", false},
                                                  {"\\FILES.BBS", false},
                                                  {"C:\\PICS\\FILES.BBS", false},
                                                  {"PICS.LST", false},
                                                  {"", false}};
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(is_files_bbs(name), expected) << name;
}

TEST(FileListAppend, CreatesAndAppendsLinesWithCrLf)
{
    TempDir dir;
    std::string list = dir / "FILES.BBS";
    // The entry is passed without a line end; the append adds CR LF itself. It returns 1 when the
    // line was written and 0 when it failed.
    ASSERT_EQ(file_list_append(list, "ONE.ZIP      [00] first"), 1);
    ASSERT_EQ(file_list_append(list, "TWO.ZIP      [00] second"), 1);
    EXPECT_EQ(read_file(list), "ONE.ZIP      [00] first\r\nTWO.ZIP      [00] second\r\n");
}

TEST(FileListAppend, UsesTheListInAnyCase)
{
    TempDir dir;
    write_file(dir / "files.bbs", "OLD.ZIP old\r\n");
    ASSERT_EQ(file_list_append(dir / "FILES.BBS", "NEW.ZIP new"), 1);
    EXPECT_EQ(read_file(dir / "files.bbs"), "OLD.ZIP old\r\nNEW.ZIP new\r\n");
    // On a file system that tells case apart, an append that took the name literally would leave
    // FILES.BBS beside files.bbs; the single entry rules that out.
    EXPECT_EQ(dir_entries(dir.path()), std::vector<std::string>{"files.bbs"});
}

struct EndingCase {
    const char* what;
    std::string before;  // the list before the append
    std::string after;   // the list after NEW.ZIP was appended
};

// A fixture of its own is required, as gtest does not let one suite mix the plain tests of
// FileListAppend with parameterized ones.
class FileListEnding : public ::testing::TestWithParam<EndingCase> {};

// Whatever the list's end, the entry is a line of its own: the toss finds it again when it
// resumes, and a later removal of the old entry leaves it.
TEST_P(FileListEnding, NewEntryStartsALineOfItsOwnBeforeAnyEndMark)
{
    TempDir dir;
    std::string list = dir / "FILES.BBS";
    write_file(list, GetParam().before);
    ASSERT_EQ(file_list_append(list, "NEW.ZIP new"), 1);
    EXPECT_EQ(read_file(list), GetParam().after);
    EXPECT_TRUE(file_list_holds(list, "NEW.ZIP new"));
    // The removal works on lines: had the append produced "OLD.ZIP oldNEW.ZIP new", the new entry
    // would go with the old one here. In the cases without OLD.ZIP the result is still 1, since
    // finding nothing to remove counts as success.
    ASSERT_EQ(file_list_remove(list, "OLD.ZIP"), 1);
    EXPECT_TRUE(file_list_holds(list, "NEW.ZIP new")) << read_file(list);
    EXPECT_EQ(dir_entries(dir.path()), std::vector<std::string>{"FILES.BBS"});
}

const std::string EOF_RUN(300, '\x1A');

// Only the end of the list is mended. A line end of LF alone stays as it is, while a lone CR ends
// up as one CR LF, not as two line ends. End marks are dropped only where they close the list:
// "OLD.ZIP old\x1A" loses the mark and gains CR LF, but a mark with text after it is kept.
INSTANTIATE_TEST_SUITE_P(
    Endings, FileListEnding,
    ::testing::Values(
        EndingCase{"empty list", "", "NEW.ZIP new\r\n"},
        EndingCase{"CR LF end", "OLD.ZIP old\r\n", "OLD.ZIP old\r\nNEW.ZIP new\r\n"},
        EndingCase{"LF end", "OLD.ZIP old\n", "OLD.ZIP old\nNEW.ZIP new\r\n"},
        EndingCase{"no final line end", "OLD.ZIP old", "OLD.ZIP old\r\nNEW.ZIP new\r\n"},
        EndingCase{"CR alone at the end", "OLD.ZIP old\r", "OLD.ZIP old\r\nNEW.ZIP new\r\n"},
        EndingCase{"end mark after CR LF", "OLD.ZIP old\r\n\x1A", "OLD.ZIP old\r\nNEW.ZIP new\r\n"},
        EndingCase{"end mark after no line end", "OLD.ZIP old\x1A",
                   "OLD.ZIP old\r\nNEW.ZIP new\r\n"},
        EndingCase{"end marks longer than one read", "OLD.ZIP old" + EOF_RUN,
                   "OLD.ZIP old\r\nNEW.ZIP new\r\n"},
        EndingCase{"nothing but end marks", EOF_RUN, "NEW.ZIP new\r\n"},
        EndingCase{"a mark within the list stays", "OLD.ZIP \x1A old\r\n",
                   "OLD.ZIP \x1A old\r\nNEW.ZIP new\r\n"}),
    case_name<EndingCase>);

// A resumed toss looks for its entry before it lists the file again: only a whole line that is
// the entry counts, the last one too when it has no line end.
TEST(FileListHolds, OnlyAWholeLineThatIsTheEntry)
{
    // The false cases each break the match in one way: a longer line ("newer"), a shorter last
    // line ("ne"), and the entry in full but not at the start of its line.
    const std::pair<std::string, bool> cases[] = {
        {"A.ZIP a\r\nNEW.ZIP new\r\nB.ZIP b\r\n", true},
        {"A.ZIP a\r\nNEW.ZIP new", true},
        {"A.ZIP a\nNEW.ZIP new\n", true},
        {"A.ZIP a\r\nNEW.ZIP newer\r\n", false},
        {"A.ZIP a\r\nNEW.ZIP ne", false},
        {"A.ZIP a\r\nX NEW.ZIP new\r\n", false},
        {"", false},
    };
    TempDir dir;
    std::string list = dir / "FILES.BBS";
    for (const auto& [text, held] : cases) {
        // Each case overwrites the same path, so an answer kept from the previous text would show
        // up as a failure.
        write_file(list, text);
        EXPECT_EQ(file_list_holds(list, "NEW.ZIP new"), held) << text;
    }
    // A list that does not exist holds no entry; that is a plain false.
    EXPECT_FALSE(file_list_holds(dir / "MISSING.BBS", "NEW.ZIP new"));
}

TEST(FileListAppend, FailsWhenTheListCannotBeOpened)
{
    TempDir dir;
    // An append creates a missing list but not a missing directory.
    EXPECT_EQ(file_list_append(dir / "missing/FILES.BBS", "NEW.ZIP new"), 0);
}

TEST(FileListAppend, FailsWhenTheLineCannotBeWritten)
{
    TempDir dir;
    std::string list = dir / "FILES.BBS";
    write_file(list, "OLD.ZIP old\r\n");
    // The list already takes 13 of the 16 bytes, so the 108 characters of the entry and its CR LF
    // cannot fit.
    int result = with_file_size_limit(
        16, [&] { return file_list_append(list, "NEW.ZIP " + std::string(100, 'x')); });
    EXPECT_EQ(result, 0);
}

struct RemoveCase {
    const char* what;
    const char* name;
    std::string before;
    std::string after;
    // Being last and defaulted, it can be left out of the cases where lines led by a blank stay.
    bool with_continuations = false;
};

class FileListRemove : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(FileListRemove, KeepsEverythingButTheEntries)
{
    TempDir dir;
    std::string list = dir / "FILES.BBS";
    write_file(list, GetParam().before);
    // The result is 1 whether or not an entry matched, so the bytes compared next are what tells
    // the cases apart.
    EXPECT_EQ(file_list_remove(list, GetParam().name, GetParam().with_continuations), 1);
    EXPECT_EQ(read_file(list), GetParam().after);
    EXPECT_EQ(dir_entries(dir.path()), std::vector<std::string>{"FILES.BBS"});
}

const std::string LONG_TEXT(200, 'x');

// An entry is a line whose first word, starting in the first column, equals the name in any case.
// " MYFILE.ZIP" is thus no entry, nor is a line that names the file further on. With continuations
// asked for, the blank-led lines right after a removed entry go too, up to the next entry or empty
// line. The empty name is a case because an empty line has an empty first word and must not match
// it.
INSTANTIATE_TEST_SUITE_P(
    Lists, FileListRemove,
    ::testing::Values(
        RemoveCase{"first word in any case", "MYFILE.ZIP",
                   "A.ZIP a\r\nmyfile.zip mine\r\nB.ZIP b\r\n", "A.ZIP a\r\nB.ZIP b\r\n"},
        RemoveCase{"every entry of the name", "MYFILE.ZIP",
                   "MYFILE.ZIP one\r\nA.ZIP a\r\nMyFile.Zip two\r\n", "A.ZIP a\r\n"},
        RemoveCase{"entry without description", "MYFILE.ZIP", "MYFILE.ZIP\r\nA.ZIP a\r\n",
                   "A.ZIP a\r\n"},
        RemoveCase{"mentions later in a line stay", "MYFILE.ZIP", "A.ZIP replaces MYFILE.ZIP\r\n",
                   "A.ZIP replaces MYFILE.ZIP\r\n"},
        RemoveCase{"names that only share a prefix stay", "MYFILE.ZIP",
                   "MYFILE.ZIP2 x\r\nMYFILE.ZI y\r\n", "MYFILE.ZIP2 x\r\nMYFILE.ZI y\r\n"},
        RemoveCase{"blank-led lines stay, also after a removed entry", "MYFILE.ZIP",
                   "MYFILE.ZIP mine\r\n  more about it\r\n MYFILE.ZIP\r\n\r\nB.ZIP b\r\n",
                   "  more about it\r\n MYFILE.ZIP\r\n\r\nB.ZIP b\r\n"},
        RemoveCase{"last line without line end removed", "MYFILE.ZIP", "A.ZIP a\r\nMYFILE.ZIP mine",
                   "A.ZIP a\r\n"},
        RemoveCase{"last line without line end kept", "MYFILE.ZIP", "MYFILE.ZIP mine\r\nA.ZIP a",
                   "A.ZIP a"},
        RemoveCase{"long entry removed whole", "MYFILE.ZIP",
                   "MYFILE.ZIP " + LONG_TEXT + " MYFILE.ZIP " + LONG_TEXT + "\r\nA.ZIP a\r\n",
                   "A.ZIP a\r\n"},
        // The name starts at the 128th character: a reader of 127-character pieces would
        // take that piece for an entry of its own and cut the line.
        RemoveCase{"long line whose later piece starts with the name stays", "MYFILE.ZIP",
                   "A.ZIP " + std::string(121, 'x') + "MYFILE.ZIP rest\r\n",
                   "A.ZIP " + std::string(121, 'x') + "MYFILE.ZIP rest\r\n"},
        RemoveCase{"nothing to remove leaves the bytes as they were", "MYFILE.ZIP",
                   "A.ZIP a\nB.ZIP b\n", "A.ZIP a\nB.ZIP b\n"},
        RemoveCase{"an empty name removes nothing", "", "A.ZIP a\r\n\r\nB.ZIP b\r\n",
                   "A.ZIP a\r\n\r\nB.ZIP b\r\n"},
        RemoveCase{"continuation lines go with their entry when asked", "MYFILE.ZIP",
                   "A.ZIP a\r\nMYFILE.ZIP mine\r\n   more\r\n   and more\r\nB.ZIP b\r\n   of b\r\n",
                   "A.ZIP a\r\nB.ZIP b\r\n   of b\r\n", true},
        RemoveCase{"an empty line ends the continuation lines", "MYFILE.ZIP",
                   "MYFILE.ZIP mine\r\n  more\r\n\r\n  header\r\n", "\r\n  header\r\n", true},
        RemoveCase{"continuation lines of a kept entry stay", "MYFILE.ZIP",
                   "  header\r\nA.ZIP a\r\n  of a\r\n", "  header\r\nA.ZIP a\r\n  of a\r\n", true}),
    case_name<RemoveCase>);

// These plain tests need a suite name other than FileListRemove, which belongs to the
// parameterized fixture.
TEST(FileListRemoveFailures, MissingListIsLeftAlone)
{
    TempDir dir;
    EXPECT_EQ(file_list_remove(dir / "FILES.BBS", "MYFILE.ZIP"), 1);  // nothing to remove
    // The removal must not create an empty list either.
    EXPECT_TRUE(dir_entries(dir.path()).empty());
}

TEST(FileListRemoveFailures, ListThatCannotBeReadIsLeftAlone)
{
    TempDir dir;
    // A directory under the list's name exists but cannot be read as a file, whatever rights the
    // user running the tests has. Unlike a missing list, this has to give 0.
    std::filesystem::create_directory(dir / "FILES.BBS");
    EXPECT_EQ(file_list_remove(dir / "FILES.BBS", "MYFILE.ZIP"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "FILES.BBS"));
    EXPECT_EQ(dir_entries(dir.path()), std::vector<std::string>{"FILES.BBS"});
}

TEST(FileListRemoveFailures, ListInAnotherCaseIsReplacedInPlace)
{
    TempDir dir;
    // Both the list and the entry differ in case from what is asked for; the rewritten list must
    // keep the name it had on disk.
    write_file(dir / "files.bbs", "MYFILE.ZIP mine\r\nA.ZIP a\r\n");
    EXPECT_EQ(file_list_remove(dir / "FILES.BBS", "myfile.zip"), 1);
    EXPECT_EQ(read_file(dir / "files.bbs"), "A.ZIP a\r\n");
    EXPECT_EQ(dir_entries(dir.path()), std::vector<std::string>{"files.bbs"});
}

TEST(FileListRemoveFailures, FullDiskLeavesTheListUnchanged)
{
    TempDir dir;
    std::string list = dir / "FILES.BBS";
    // Without its 17-byte first entry the list still has 5890 bytes, far beyond the limit of 64,
    // so the shortened list cannot be written out.
    std::string content = "MYFILE.ZIP mine\r\n";
    for (int i = 0; i < 200; ++i)
        content += "FILE" + std::to_string(i) + ".ZIP some description\r\n";
    // The full list has to be on disk before the limit applies, or this write would fail as well.
    write_file(list, content);
    int result = with_file_size_limit(64, [&] { return file_list_remove(list, "MYFILE.ZIP"); });
    EXPECT_EQ(result, 0);
    // The old list may give way only to a complete new one; the directory check after this also
    // shows that no partly written copy stays behind.
    EXPECT_EQ(read_file(list), content);
    EXPECT_EQ(dir_entries(dir.path()), std::vector<std::string>{"FILES.BBS"});
}

}  // namespace
