// is_dupe: answers, the lines it appends, shared files and unusable dupe directories.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <utility>
#include <vector>

#include "dupe/dupe_check.h"
#include "dupe/dupe_list.h"
#include "dupe/dupe_memory.h"
#include "dupe_fixture.h"
#include "system/fixed_field.h"

namespace {

// The stamp field of a line "NAME CRC STAMP\r\n".
uint32_t stamp_of(const std::string& line)
{
    // Starts after the last blank; strtoul stops at the CR by itself. Without a blank, npos + 1
    // wraps to 0 and the text is parsed from its start.
    return static_cast<uint32_t>(strtoul(line.c_str() + line.rfind(' ') + 1, nullptr, 16));
}

}  // namespace

TEST_F(DupeTest, NewFileIsRecordedOnceWithCrLfAndTheTimeThenRefused)
{
    // The clock is read on both sides of the check, since the second may change meanwhile; the
    // stamp has to lie between the two.
    uint32_t before = static_cast<uint32_t>(time(nullptr));
    EXPECT_EQ(check("FILES", "FOO.ZIP", 0x1234ABCD), 0);
    uint32_t after = static_cast<uint32_t>(time(nullptr));

    std::string text = read_file(dupe_path("FILES.DUP"));
    char stamp[16];
    // Formatting the parsed stamp again and comparing the whole text also proves that it is
    // written in upper case without leading zeros.
    snprintf(stamp, sizeof stamp, "%X", stamp_of(text));
    EXPECT_EQ(text, "FOO.ZIP 1234ABCD " + std::string(stamp) + "\r\n");
    EXPECT_GE(stamp_of(text), before);
    EXPECT_LE(stamp_of(text), after);

    EXPECT_EQ(check("FILES", "FOO.ZIP", 0x1234ABCD), 1);
    EXPECT_EQ(read_file(dupe_path("FILES.DUP")), text) << "a refused dupe adds no line";
}

// The second file checked after foo.zip with CRC CAFE was recorded for the area FILESXYZ1.
struct SecondFileCase {
    const char* name;
    const char* tag;
    const char* file_name;
    uint32_t crc;
    int dupe;
    // Null for a dupe, which is written nowhere; the test returns before using it.
    const char* file_with_second;  // the dupe file that holds the second file afterwards
};

void PrintTo(const SecondFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class SecondFileTest : public DupeTest, public ::testing::WithParamInterface<SecondFileCase> {};

TEST_P(SecondFileTest, AnswersAgainstARecordedFile)
{
    const SecondFileCase& c = GetParam();
    // The tag has nine characters and the dupe file is named after the first eight, hence
    // FILESXYZ.DUP below.
    ASSERT_EQ(check("FILESXYZ1", "foo.zip", 0xCAFE), 0);
    EXPECT_EQ(check(c.tag, c.file_name, c.crc), c.dupe);

    std::string first = read_file(dupe_path("FILESXYZ.DUP"));
    if (c.dupe) {
        // The first line end is also the last character, so the file still holds one line.
        EXPECT_EQ(first.find('\n'), first.size() - 1) << "nothing recorded: " << first;
        return;
    }
    std::string holder = read_file(dupe_path(c.file_with_second));
    char line[40];
    // The closing blank makes the CRC match as a whole: "foo.zip CAFF " cannot match a longer
    // number that starts with CAFF. The name is expected as spelled in the call, as letter case is
    // ignored in comparing but kept in the file.
    snprintf(line, sizeof line, "%s %X ", c.file_name, c.crc);
    EXPECT_NE(holder.find(line), std::string::npos) << holder;
}

// FILESXYZ2 shares its first eight characters with the recorded tag and so sees its entry. FILESXY
// has seven, names another file and finds nothing there.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecondFileTest,
    ::testing::Values(
        SecondFileCase{"SameNameAndCrc", "FILESXYZ1", "foo.zip", 0xCAFE, 1, nullptr},
        SecondFileCase{"NameInOtherCase", "FILESXYZ1", "FOO.ZIP", 0xCAFE, 1, nullptr},
        SecondFileCase{"OtherCrc", "FILESXYZ1", "foo.zip", 0xCAFF, 0, "FILESXYZ.DUP"},
        SecondFileCase{"OtherName", "FILESXYZ1", "bar.zip", 0xCAFE, 0, "FILESXYZ.DUP"},
        SecondFileCase{"TagSharingFirst8", "FILESXYZ2", "FOO.ZIP", 0xCAFE, 1, nullptr},
        SecondFileCase{"TagInOtherCase", "filesxyz1", "FOO.ZIP", 0xCAFE, 1, nullptr},
        SecondFileCase{"TagDifferingInFirst8", "FILESXY", "foo.zip", 0xCAFE, 0, "FILESXY.DUP"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DupeTest, AreasSharingAFileSeeEachOthersNewEntries)
{
    // The same first 8 characters, in any letter case, name one dupe file.
    const char* tags[] = {"NODELIST1", "nodelist2", "NodeList"};
    uint32_t crc = 1;
    for (const char* recorder : tags) {
        // A new name in each round, so the recorder's own check must answer 0 before all three
        // tags are refused.
        std::string name = "FILE" + std::to_string(crc) + ".ZIP";
        ASSERT_EQ(check(recorder, name.c_str(), crc), 0) << recorder;
        for (const char* asker : tags)
            EXPECT_EQ(check(asker, name.c_str(), crc), 1) << asker << " asks for " << name;
        ++crc;
    }
}

TEST_F(DupeTest, ReadsAnExistingFileOnceAndAnswersFromMemoryAfter)
{
    // The first two entries are asked for in other letter case, and their CRCs are in lower-case
    // hex.
    write_file(dupe_path("FILES.DUP"),
               "old.zip 1a2b 5F000000\r\n"
               "\r\n"
               "lf.zip 77 5F000001\n"
               "nocrc.zip\r\n");
    EXPECT_EQ(check("FILES", "OLD.ZIP", 0x1A2B), 1);
    EXPECT_EQ(check("FILES", "LF.ZIP", 0x77), 1);
    EXPECT_EQ(check("FILES", "NOCRC.ZIP", 0), 1) << "a missing CRC reads as 0";

    // Later answers come from memory: the file is not read again.
    write_file(dupe_path("FILES.DUP"), "");
    // Emptying the file directly goes unnoticed; write_dupes, in contrast, makes the next check
    // read the file again, as RewrittenFileIsReadAgain shows.
    EXPECT_EQ(check("FILES", "OLD.ZIP", 0x1A2B), 1);
    EXPECT_EQ(check("FILES", "NEW.ZIP", 5), 0);
    EXPECT_EQ(check("FILES", "NEW.ZIP", 5), 1);
}

TEST_F(DupeTest, AnswersFromMemoryAgreeWithTheFileAfterAppends)
{
    const char* names[] = {"A.ZIP", "B.ZIP", "C.ZIP"};
    for (const char* name : names)
        ASSERT_EQ(check("FILES", name, 9), 0);
    // A refused file must not add an entry, or the count at the end would be off.
    ASSERT_EQ(check("FILES", "B.ZIP", 9), 1);

    // Rewriting the file makes is_dupe read it again, as a new run would.
    ASSERT_EQ(write_dupes(load_dupes(dupe_path("FILES.DUP")), dupe_path("FILES.DUP")), 1);
    for (const char* name : names) {
        EXPECT_EQ(check("FILES", name, 9), 1) << name;
        // Not a mere question: check records what it finds new, so each name gets a second entry
        // with CRC 8.
        EXPECT_EQ(check("FILES", name, 8), 0) << name;
    }
    DupeEntry* list = load_dupes(dupe_path("FILES.DUP"));
    int count = 0;
    for (DupeEntry* e = list; e; e = e->next)
        ++count;
    // Three names with CRC 9 and the same three with CRC 8.
    EXPECT_EQ(count, 6);
    write_dupes(list, dupe_path("FILES.DUP"));
}

TEST_F(DupeTest, ManyFilesOfOneRunAreAllRemembered)
{
    const int count = 500;
    auto name_of = [](int i) { return "FILE" + std::to_string(i) + ".ZIP"; };
    // The number serves as both name and CRC, so each entry has its own pair.
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(check("FILES", name_of(i).c_str(), static_cast<uint32_t>(i)), 0) << i;
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(check("FILES", name_of(i).c_str(), static_cast<uint32_t>(i)), 1) << i;
    // The name FILE7.ZIP and the CRC 8 are both known, but from different entries; a dupe needs
    // both in the same one.
    EXPECT_EQ(check("FILES", name_of(7).c_str(), 8), 0);

    // After the rewrite the answers come from the file, and the lower-case tag must lead to the
    // same one.
    ASSERT_EQ(write_dupes(load_dupes(dupe_path("FILES.DUP")), dupe_path("FILES.DUP")), 1);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(check("files", name_of(i).c_str(), static_cast<uint32_t>(i)), 1) << i;
}

TEST_F(DupeTest, LongLinesAreCutAt79CharactersWithoutMakingEntriesOfTheRest)
{
    // The first 79 characters end before " 1 2", which would read as an entry "1" with CRC 2
    // if the rest of the line were taken as a line of its own.
    std::string tail = " 1 2";
    // "LONG.ZIP 3 " has 11 characters, so 68 more make 79 and the tail starts right behind the
    // cut.
    std::string padding(79 - 11, 'x');
    write_file(dupe_path("FILES.DUP"), "LONG.ZIP 3 " + padding + tail + "\r\n");
    EXPECT_EQ(check("FILES", "LONG.ZIP", 3), 1);
    // The answer would be 1 if the tail had become an entry.
    EXPECT_EQ(check("FILES", "1", 2), 0);
}

TEST_F(DupeTest, LongNamesAreRecordedWholeAndRefusedByTheirWholeName)
{
    const std::string name(255, 'n');
    EXPECT_EQ(check("FILES", name.c_str(), 0xABCD), 0);
    std::string text = read_file(dupe_path("FILES.DUP"));
    // The six extra characters are the blank, the four digits of the CRC and the blank before the
    // stamp.
    EXPECT_EQ(text.substr(0, name.size() + 6), name + " ABCD ");
    // Another long name with the same first 254 characters is another file.
    EXPECT_EQ(check("FILES", (name.substr(0, 254) + "m").c_str(), 0xABCD), 0);
    forget_dupe_file(dupe_path("FILES.DUP"));  // read from the file again
    // Letter case is ignored in long names too, also for an entry that has just been loaded.
    EXPECT_EQ(check("FILES", std::string(255, 'N').c_str(), 0xABCD), 1);
}

// The old last line of the dupe file, with or without its line end.
class AppendTest : public DupeTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AppendTest, AppendsOfOneRunMakeOneLineEachAndNoEmptyLine)
{
    // One of the two texts lacks its line end. The first append has to supply it, or the file
    // would read "OLD.ZIP 1 2NEW.ZIP 3"; with the end in place, adding another would make an empty
    // line.
    write_file(dupe_path("FILES.DUP"), GetParam());
    ASSERT_EQ(check("FILES", "NEW.ZIP", 3), 0);
    ASSERT_EQ(check("FILES", "TWO.ZIP", 4), 0);
    std::string text = read_file(dupe_path("FILES.DUP"));
    // regex_match must cover the whole text, so an empty or additional line fails. The stamps are
    // left open because they come from the clock.
    const std::regex lines("OLD\\.ZIP 1 2\r\nNEW\\.ZIP 3 [0-9A-F]+\r\nTWO\\.ZIP 4 [0-9A-F]+\r\n");
    EXPECT_TRUE(std::regex_match(text, lines)) << text;

    // Forces a new read, so the answers below show that the three lines can be loaded as separate
    // entries.
    ASSERT_EQ(write_dupes(load_dupes(dupe_path("FILES.DUP")), dupe_path("FILES.DUP")), 1);
    EXPECT_EQ(check("FILES", "OLD.ZIP", 1), 1);
    EXPECT_EQ(check("FILES", "NEW.ZIP", 3), 1);
    EXPECT_EQ(check("FILES", "TWO.ZIP", 4), 1);
}

INSTANTIATE_TEST_SUITE_P(LastLine, AppendTest, ::testing::Values("OLD.ZIP 1 2\r\n", "OLD.ZIP 1 2"),
                         [](const auto& info) {
                             // The parameter is the text itself, which cannot be a test name, so
                             // its ending chooses one.
                             return std::string(info.param).ends_with('\n') ? "WithLineEnd"
                                                                            : "WithoutLineEnd";
                         });

TEST_F(DupeTest, CheckingAloneRecordsNothingAndRecordingTwiceWritesOneLine)
{
    TicFile tic;
    set_field(tic.area_tag, "FILES");
    set_file_name(&tic, "FOO.ZIP");
    tic.crc = 7;
    // Uses is_dupe and add_dupe directly, because check would record the file at its first call.
    EXPECT_EQ(is_dupe(&tic), 0);
    EXPECT_EQ(is_dupe(&tic), 0);
    // Asking must not even create the file.
    EXPECT_FALSE(file_exists(dupe_path("FILES.DUP")));
    EXPECT_EQ(add_dupe(&tic), 1);
    // 1 means that the file is on record, not that a line was written; the count below shows that
    // the second call added none.
    EXPECT_EQ(add_dupe(&tic), 1);
    EXPECT_EQ(is_dupe(&tic), 1);
    std::string text = read_file(dupe_path("FILES.DUP"));
    EXPECT_TRUE(text.starts_with("FOO.ZIP 7 ")) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

TEST_F(DupeTest, MissingDupeDirectoryMakesEveryFileNewAndRecordingFails)
{
    set_field(cf.dupe_dir, tmp / "nowhere");
    EXPECT_EQ(check("FILES", "FOO.ZIP", 1), 0);
    // Still 0: a file whose recording failed is not kept in memory as known.
    EXPECT_EQ(check("FILES", "FOO.ZIP", 1), 0);
    EXPECT_EQ(record("FILES", "FOO.ZIP", 1), 0);
    // The missing directory is not created on the way.
    EXPECT_FALSE(file_exists(tmp / "nowhere"));
}

TEST_F(DupeTest, UnreadableDupeFileCountsAsNewAndRecordingFails)
{
    // A directory under the dupe file's name can be neither read nor appended to, even by a user
    // with full rights.
    std::filesystem::create_directory(dupe_path("FILES.DUP"));
    EXPECT_EQ(check("FILES", "FOO.ZIP", 1), 0);
    EXPECT_EQ(check("FILES", "FOO.ZIP", 1), 0);
    EXPECT_EQ(record("FILES", "FOO.ZIP", 1), 0);
    // The failed attempts leave nothing inside it.
    EXPECT_TRUE(std::filesystem::is_empty(dupe_path("FILES.DUP")));
}

TEST_F(DupeTest, FailedAppendLeavesNoPartOfTheLineAndIsNotRememberedAsRecorded)
{
    ASSERT_EQ(check("FILES", "A.ZIP", 1), 0);
    std::string before = read_file(dupe_path("FILES.DUP"));
    {
        FileSizeLimit full(before.size() + 3);  // the disk fills after "B.Z"
        // 0 because B.ZIP is new, although storing it fails; record then shows the failure itself.
        EXPECT_EQ(check("FILES", "B.ZIP", 2), 0);
        EXPECT_EQ(record("FILES", "B.ZIP", 2), 0);
    }
    // The three bytes that still fitted must be taken back, or the next append would continue a
    // broken line.
    EXPECT_EQ(read_file(dupe_path("FILES.DUP")), before);
    // This check succeeds in writing the line, which is why the next one is refused.
    EXPECT_EQ(check("FILES", "B.ZIP", 2), 0) << "B.ZIP never reached the file";
    EXPECT_EQ(check("FILES", "B.ZIP", 2), 1);

    std::vector<std::pair<std::string, uint32_t>> entries;
    // Reads the entries from disk, not from memory, to show that B.ZIP is there once and no
    // fragment came before it. Each entry is released on the way, with its link saved first.
    for (DupeEntry* e = load_dupes(dupe_path("FILES.DUP")); e;) {
        entries.emplace_back(e->file_name, e->crc);
        DupeEntry* next = e->next;
        delete e;
        e = next;
    }
    std::vector<std::pair<std::string, uint32_t>> expected = {{"A.ZIP", 1}, {"B.ZIP", 2}};
    EXPECT_EQ(entries, expected);
}

TEST_F(DupeTest, RewrittenFileIsReadAgain)
{
    ASSERT_EQ(check("FILES", "A.ZIP", 1), 0);
    ASSERT_EQ(check("FILES", "B.ZIP", 2), 0);
    // A pack that keeps only the newest entry.
    DupeEntry* list = load_dupes(dupe_path("FILES.DUP"));
    ASSERT_NE(list, nullptr);
    // Entries are in file order, so the one after the head is B.ZIP. Only the head is deleted; the
    // rest goes to write_dupes.
    DupeEntry* newest = list->next;
    delete list;
    ASSERT_EQ(write_dupes(newest, dupe_path("FILES.DUP")), 1);

    // Both answers must come from the new file: with the old memory A.ZIP would still be refused.
    EXPECT_EQ(check("FILES", "B.ZIP", 2), 1);
    EXPECT_EQ(check("FILES", "A.ZIP", 1), 0) << "dropped by the pack, so new again";
}
