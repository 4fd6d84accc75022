// load_dupes and write_dupes: fields, damaged lines, the bytes on disk and failed writes.
#include "dupe/dupe_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dupe_fixture.h"
#include "system/fixed_field.h"

namespace {

struct Fields {
    std::string name;
    uint32_t crc;
    uint32_t stamp;
    // Lets whole vectors be compared at once, order and length included.
    bool operator==(const Fields&) const = default;
};

// Prints the numbers in hex, as the dupe file holds them, so a mismatch can be compared with the
// text.
void PrintTo(const Fields& f, std::ostream* os)
{
    *os << f.name << " " << std::hex << f.crc << " " << f.stamp;
}

// The fields of every entry, in list order; releases the list.
std::vector<Fields> take_fields(DupeEntry* list)
{
    std::vector<Fields> fields;
    while (list) {
        fields.push_back({list->file_name, list->crc, list->stamp});
        // Must be read before the delete, which takes the link away with the entry.
        DupeEntry* next = list->next;
        delete list;
        list = next;
    }
    return fields;
}

// Shows whether a write left a temporary file behind. The directory order is unspecified, so the
// callers compare a single name.
std::vector<std::string> dir_names(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace

TEST_F(DupeTest, LoadReadsEveryLineInOrderAndFillsWhatDamagedLinesLack)
{
    // Mixes CR LF and LF line ends, an empty line, a blank one and a last line without an end.
    write_file(dupe_path("FILES.DUP"),
               "FIRST.ZIP 1A2B 5F000000\r\n"
               "lower.zip abc 1\n"
               "\r\n"
               "   \r\n"
               "NAMEONLY.ZIP\r\n"
               "NOSTAMP.ZIP FF\r\n"
               "BADCRC.ZIP xyz 5\r\n"
               "VERYLONGNAME.ZIPX 1 2\r\n"
               "LAST.ZIP FFFFFFFF 3");
    // Nine lines give seven entries, as the empty and the blank line make none. A missing number
    // reads as 0. In BADCRC.ZIP the unreadable CRC also ends the reading of the line, so its stamp
    // is 0 and not 5.
    std::vector<Fields> expected = {
        {"FIRST.ZIP", 0x1A2B, 0x5F000000}, {"lower.zip", 0xABC, 1}, {"NAMEONLY.ZIP", 0, 0},
        {"NOSTAMP.ZIP", 0xFF, 0},          {"BADCRC.ZIP", 0, 0},    {"VERYLONGNAME.ZIPX", 1, 2},
        {"LAST.ZIP", 0xFFFFFFFF, 3},
    };
    EXPECT_EQ(take_fields(load_dupes(dupe_path("FILES.DUP"))), expected);
}

TEST_F(DupeTest, LoadSkipsTheRestOfALineLongerThan79Characters)
{
    // The last digit of the CRC is the 80th character: the cut leaves 1234ABC.
    std::string crc_at_80 = "CUT.ZIP" + std::string(72 - 7, ' ') + "1234ABCD";
    // "LONG.ZIP 3 4" has 12 characters and is padded to 79, so EXTRA.ZIP starts at the 80th. It
    // would become an entry of its own if the rest of the line were not skipped.
    std::string first79 = "LONG.ZIP 3 4" + std::string(79 - 12, ' ');
    // The rest to skip is about a hundred times the limit, so dropping one further piece of 79
    // characters would not do; the closing "1 2" must not turn into an entry.
    std::string huge = "HUGE.ZIP 9 A " + std::string(8000, 'x') + " 1 2";
    write_file(dupe_path("FILES.DUP"),
               crc_at_80 + "\r\n" + first79 + "EXTRA.ZIP 5 6\r\n" + huge + "\r\nNEXT.ZIP 7 8\r\n");
    std::vector<Fields> expected = {
        {"CUT.ZIP", 0x1234ABC, 0}, {"LONG.ZIP", 3, 4}, {"HUGE.ZIP", 9, 0xA}, {"NEXT.ZIP", 7, 8}};
    EXPECT_EQ(take_fields(load_dupes(dupe_path("FILES.DUP"))), expected);
}

// A line of a long name is read whole, up to the longest name and its numbers; a line of a
// name of 12 characters or fewer is still cut at 79.
TEST_F(DupeTest, LongNameLinesAreReadWholeAndWrittenBackWhole)
{
    const std::string name_255(255, 'n');
    // 13 characters, the shortest length that counts as a long name.
    const std::string name_13 = "averylong.zip";
    // 9 characters and 70 blanks fill the 79, so both numbers lie behind the cut and read as 0.
    std::string short_cut = "SHORT.ZIP" + std::string(79 - 9, ' ') + "1 2";
    std::string text = name_255 + " FFFFFFFF 6A000000\r\n" + name_13 + " 1 2\r\n" + short_cut +
                       "\r\nLAST.ZIP 3 4\r\n";
    write_file(dupe_path("FILES.DUP"), text);
    std::vector<Fields> expected = {{name_255, 0xFFFFFFFF, 0x6A000000},
                                    {name_13, 1, 2},
                                    {"SHORT.ZIP", 0, 0},
                                    {"LAST.ZIP", 3, 4}};
    EXPECT_EQ(take_fields(load_dupes(dupe_path("FILES.DUP"))), expected);

    // Writing back makes the cut permanent: SHORT.ZIP now has explicit zeros, while the long names
    // keep their numbers.
    ASSERT_EQ(write_dupes(load_dupes(dupe_path("FILES.DUP")), dupe_path("FILES.DUP")), 1);
    EXPECT_EQ(read_file(dupe_path("FILES.DUP")), name_255 + " FFFFFFFF 6A000000\r\n" + name_13 +
                                                     " 1 2\r\nSHORT.ZIP 0 0\r\nLAST.ZIP 3 4\r\n");
}

TEST_F(DupeTest, LoadAndWriteKeepALargeFileByteForByte)
{
    // 16-byte lines after a 17-byte first one: the line ends fall on multiples of 16, so one
    // CR LF pair is split between the 64 KiB chunks the file is read in, among other cases.
    std::string text = "F00000.ZIP 1 23\r\n";
    char line[32];
    // Line k ends at byte 16 + 16k, counted from 0. For k = 4095 the CR is byte 65535 and the LF
    // byte 65536, on either side of the chunk border. The whole text has 80017 bytes, so a second
    // chunk is needed.
    for (int k = 1; k <= 5000; ++k) {
        snprintf(line, sizeof line, "F%05d.ZIP 1 2\r\n", k);
        text += line;
    }
    write_file(dupe_path("FILES.DUP"), text);

    DupeEntry* list = load_dupes(dupe_path("FILES.DUP"));
    int count = 0;
    // Collected in one flag, so that a fault gives one message and not thousands.
    bool fields_ok = true;
    for (DupeEntry* e = list; e; e = e->next, ++count) {
        // The entry's position is also the number in its name, so a lost, doubled or swapped entry
        // shows up here. The first entry alone has stamp 0x23.
        snprintf(line, sizeof line, "F%05d.ZIP", count);
        fields_ok = fields_ok && e->file_name == line && e->crc == 1 &&
                    e->stamp == (count == 0 ? 0x23u : 2u);
    }
    EXPECT_EQ(count, 5001);
    EXPECT_TRUE(fields_ok);
    ASSERT_EQ(write_dupes(list, dupe_path("FILES.DUP")), 1);
    EXPECT_EQ(read_file(dupe_path("FILES.DUP")), text);
}

TEST_F(DupeTest, LoadOfAMissingOrEmptyFileIsEmpty)
{
    // Null stands for both a missing and an empty file; the optional second argument of load_dupes
    // tells an unreadable one apart.
    EXPECT_EQ(load_dupes(dupe_path("NONE.DUP")), nullptr);
    write_file(dupe_path("EMPTY.DUP"), "");
    EXPECT_EQ(load_dupes(dupe_path("EMPTY.DUP")), nullptr);
}

TEST_F(DupeTest, WriteAndLoadRoundTripInCrLfLines)
{
    // The text checked below fixes the format: upper-case hex without leading zeros, single
    // blanks, CR LF after the last line too.
    ASSERT_EQ(write_numbered_dupes(dupe_path("FILES.DUP"), 3, 0x5F5E1000), 1);
    std::string text = read_file(dupe_path("FILES.DUP"));
    EXPECT_EQ(text, "F1.ZIP 1 5F5E1000\r\nF2.ZIP 2 5F5E1000\r\nF3.ZIP 3 5F5E1000\r\n");

    ASSERT_EQ(write_dupes(load_dupes(dupe_path("FILES.DUP")), dupe_path("FILES.DUP")), 1);
    EXPECT_EQ(read_file(dupe_path("FILES.DUP")), text);
    // The dupe file is the one name left, so the write cleaned up whatever else it made.
    EXPECT_EQ(dir_names(tmp / "dupe"), std::vector<std::string>{"FILES.DUP"});
}

TEST_F(DupeTest, WriteOfAnEmptyListLeavesAnEmptyFile)
{
    // Old content first, to show that an empty list empties the file and neither leaves nor
    // removes it.
    write_file(dupe_path("FILES.DUP"), "OLD.ZIP 1 2\r\n");
    ASSERT_EQ(write_dupes(nullptr, dupe_path("FILES.DUP")), 1);
    EXPECT_TRUE(file_exists(dupe_path("FILES.DUP")));
    EXPECT_EQ(read_file(dupe_path("FILES.DUP")), "");
}

TEST_F(DupeTest, FailedWriteLeavesTheOldFile)
{
    std::string old = "OLD.ZIP 1 2\r\n";
    write_file(dupe_path("FILES.DUP"), old);
    {
        // A thousand lines of at least 12 bytes each go far beyond 100 bytes, so the write fails
        // part of the way. The block confines the limit to this write.
        FileSizeLimit full(100);
        EXPECT_EQ(write_numbered_dupes(dupe_path("FILES.DUP"), 1000, 1), 0);
    }
    EXPECT_EQ(read_file(dupe_path("FILES.DUP")), old);
    // The unfinished new file must not stay beside the old one.
    EXPECT_EQ(dir_names(tmp / "dupe"), std::vector<std::string>{"FILES.DUP"});
}

TEST_F(DupeTest, WriteIntoAMissingDirectoryFails)
{
    EXPECT_EQ(write_numbered_dupes(tmp / "nowhere/FILES.DUP", 2, 1), 0);
    // A failed write does not create the directory either.
    EXPECT_FALSE(file_exists(tmp / "nowhere"));
}
