// Reading TIC files into TicFile records and writing them back for a recipient.
#include "core/tic_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/config.h"
#include "dosfs/dos_open.h"
#include "support/temp_dir.h"
#include "system/fixed_field.h"
#include "tic/tic_read.h"
#include "tic/tic_write.h"

namespace {

// A TIC file read from `content` (bytes on disk) through a DOS text stream.
class TicReader {
public:
    // Uses EXPECT because the fatal ASSERT macros return from the function, which a constructor
    // does not allow. When the open fails tic_ stays null, so tests check tic() before they use
    // the record.
    explicit TicReader(const std::string& content)
    {
        write_file(dir_ / "IN.TIC", content);
        const int fd = dos_open_fd(dir_ / "IN.TIC", O_RDONLY);
        EXPECT_GE(fd, 0) << "cannot open the TIC";
        if (fd >= 0) {
            tic_ = read_tic(fd);
            close(fd);
        }
    }
    // The reader owns the record and frees it here. That is why it cannot be copied: two readers
    // with one record would free it twice.
    ~TicReader() { free_tic(tic_); }
    TicReader(const TicReader&) = delete;
    TicReader& operator=(const TicReader&) = delete;

    // The record stays the reader's and lives no longer than it does. The writing tests change its
    // fields through this pointer.
    TicFile* tic() const { return tic_; }

    // The texts in file order, as copies, so the result may outlive a temporary reader. Without a
    // record the list is empty, which a test comparing lines then reports as a difference.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const TicLine* line = tic_ ? tic_->lines : nullptr; line; line = line->next)
            out.push_back(line->text);
        return out;
    }

    // Runs over the same chain as texts(), so entry i here is the kind of entry i there.
    std::vector<uint16_t> kinds() const
    {
        std::vector<uint16_t> out;
        for (const TicLine* line = tic_ ? tic_->lines : nullptr; line; line = line->next)
            out.push_back(line->kind);
        return out;
    }

private:
    TempDir dir_;
    TicFile* tic_ = nullptr;
};

// Shows the domain but leaves out a point of 0: 2:250/1.0@fidonet reads 2:250/1@fidonet, while
// 2:250/1.5 keeps its point.
std::string address_text(const Address& a)
{
    char text[64];
    return addr2str(text, &a, 1);
}

// Capitals and no leading zeros, so 0000ABCD in a TIC is expected as ABCD and abcdef01 as
// ABCDEF01. A CRC of 0 gives "0", whether it was read or never set.
std::string crc_text(const TicFile& t)
{
    char text[16];
    std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(t.crc));
    return text;
}

using Field = std::function<std::string(const TicFile&)>;
const Field AREA = [](const TicFile& t) { return std::string(field_text(t.area_tag)); };
const Field FILE_NAME = [](const TicFile& t) { return std::string(field_text(t.file_name)); };
// The whole name, against the 12 characters that FILE_NAME can show: VERYLONGNAME.ZIP here is
// VERYLONGNAME there.
const Field FULL_NAME = [](const TicFile& t) { return t.full_file_name; };
const Field FULL_REPLACES = [](const TicFile& t) { return t.full_replaces_name; };
const Field DESC = [](const TicFile& t) { return std::string(field_text(t.file_desc)); };
const Field REPLACES = [](const TicFile& t) { return std::string(field_text(t.replaces_name)); };
const Field PW = [](const TicFile& t) { return std::string(field_text(t.pw)); };
const Field CRC = crc_text;
const Field FROM = [](const TicFile& t) { return address_text(t.from); };
const Field ORIGIN = [](const TicFile& t) { return address_text(t.origin); };
// The values the reader could not take, by keyword.
const Field UNTAKEN = [](const TicFile& t) {
    // Joined in a fixed order with one blank between: both flags set give "Pw Crc" whatever the
    // order of the lines, and neither gives an empty text.
    std::string out;
    for (auto [set, name] : {std::pair{t.pw_cut, "Pw"}, {t.crc_invalid, "Crc"}})
        if (set)
            out += out.empty() ? name : std::string(" ") + name;
    return out;
};

// A keyword matches in any case, must start its line, and is parted from its value by exactly one
// blank; a further blank belongs to the value, except before a CRC. A repeated keyword overwrites
// the earlier value. A CRC is 1 to 8 hexadecimal digits: nine are refused even when the first is
// 0. A CRC line with no value changes nothing, and a valid CRC after an invalid one clears the
// flag.
TEST(ReadTic, FieldsFromKeywords)
{
    // With "Desc " before it this makes 5 + 254 = 259 characters. The "xyz" that the case adds
    // behind them must be gone from the field.
    const std::string desc_254(254, 'd');
    // Each case is a whole TIC, the one field looked at and the text expected there. The name only
    // labels a failure, so a new rule needs just a new row.
    const struct {
        const char* name;
        std::string content;
        Field field;
        std::string expected;
    } cases[] = {
        {"keyword as written", "Area MYFILES\n", AREA, "MYFILES"},
        {"keyword in capitals", "AREA MYFILES\n", AREA, "MYFILES"},
        {"keyword in mixed case", "aReA MYFILES\n", AREA, "MYFILES"},
        {"second blank belongs to the value", "Area  MYFILES\n", AREA, " MYFILES"},
        {"keyword alone has an empty value", "Area\n", AREA, ""},
        {"keyword and one blank has an empty value", "Area \n", AREA, ""},
        {"longer word is another keyword", "Areas MYFILES\n", AREA, ""},
        {"leading blank means no keyword", " Area MYFILES\n", AREA, ""},
        {"CR LF line ends", "Area MYFILES\r\nFile A.ZIP\r\n", FILE_NAME, "A.ZIP"},
        {"area tag cut to 20", "Area ABCDEFGHIJKLMNOPQRSTUVWXYZ\n", AREA, "ABCDEFGHIJKLMNOPQRST"},
        {"file name cut to 12", "File VERYLONGNAME.ZIP\n", FILE_NAME, "VERYLONGNAME"},
        {"long file name kept whole", "File VERYLONGNAME.ZIP\n", FULL_NAME, "VERYLONGNAME.ZIP"},
        {"file name of 12 whole too", "File ABCDEFGH.ZIP\n", FULL_NAME, "ABCDEFGH.ZIP"},
        {"later file name wins whole", "File VERYLONGNAME.ZIP\nFile A.ZIP\n", FULL_NAME, "A.ZIP"},
        {"file name of 255 kept", "File " + std::string(255, 'n') + "\n", FULL_NAME,
         std::string(255, 'n')},
        {"file name of 300 kept one past the longest", "File " + std::string(300, 'n') + "\n",
         FULL_NAME, std::string(256, 'n')},
        {"file keyword in any case kept whole", "fILE " + std::string(300, 'n') + "\n", FULL_NAME,
         std::string(256, 'n')},
        {"password cut to 9", "Pw SECRET1234\n", PW, "SECRET123"},
        {"password too long is told", "Pw SECRET1234\n", UNTAKEN, "Pw"},
        {"password of 9 fits", "Pw SECRET123\n", UNTAKEN, ""},
        {"several values too long", "Pw SECRET1234\nCrc zz\n", UNTAKEN, "Pw Crc"},
        {"long name untaken by nothing", "File VERYLONGNAME.ZIP\n", UNTAKEN, ""},
        {"description cut with its line", "Desc " + desc_254 + "xyz\n", DESC, desc_254},
        {"replaces 0 means nothing", "Replaces 0\n", REPLACES, ""},
        {"replaces a file", "Replaces OLD.ZIP\n", REPLACES, "OLD.ZIP"},
        {"replaces 00 is a name", "Replaces 00\n", REPLACES, "00"},
        {"replaces name cut to 12", "Replaces ABCDEFGHIJKLMNOP\n", REPLACES, "ABCDEFGHIJKL"},
        {"replaces name kept whole", "Replaces ABCDEFGHIJKLMNOP\n", FULL_REPLACES,
         "ABCDEFGHIJKLMNOP"},
        {"replaces 0 has no whole name", "Replaces 0\n", FULL_REPLACES, ""},
        {"replaces of 300 kept one past the longest", "Replaces " + std::string(300, 'r') + "\n",
         FULL_REPLACES, std::string(256, 'r')},
        {"last description wins", "Desc first\nDesc second\n", DESC, "second"},
        {"CRC in hexadecimal", "Crc 1A2B3C4D\n", CRC, "1A2B3C4D"},
        {"CRC in lower case after blanks", "CRC    abcdef01\n", CRC, "ABCDEF01"},
        {"CRC with leading zeros", "Crc 0000ABCD\n", CRC, "ABCD"},
        {"CRC with trailing blanks", "Crc 1A2B  \n", CRC, "1A2B"},
        {"CRC valid", "Crc 1A2B3C4D\n", UNTAKEN, ""},
        {"CRC without value keeps the earlier", "CRC 12\nCRC\n", CRC, "12"},
        {"CRC without value is no CRC", "CRC\n", UNTAKEN, ""},
        {"CRC of blanks is no CRC", "CRC   \n", UNTAKEN, ""},
        {"CRC of letters", "Crc ZZZZ\n", UNTAKEN, "Crc"},
        {"CRC with 0x", "Crc 0x1234\n", UNTAKEN, "Crc"},
        {"CRC negative", "Crc -1\n", UNTAKEN, "Crc"},
        {"CRC with a plus", "Crc +1\n", UNTAKEN, "Crc"},
        {"CRC of 9 digits", "Crc 123456789\n", UNTAKEN, "Crc"},
        {"CRC of 9 digits with a leading zero", "Crc 012345678\n", UNTAKEN, "Crc"},
        {"CRC of 19 digits", "Crc 1234567890123456789\n", UNTAKEN, "Crc"},
        {"CRC with a non-digit after digits", "CRC 1f2g\n", UNTAKEN, "Crc"},
        {"CRC of two numbers", "CRC 12 34\n", UNTAKEN, "Crc"},
        {"invalid CRC after a valid one", "CRC 12\nCRC zz\n", UNTAKEN, "Crc"},
        {"valid CRC after an invalid one", "CRC zz\nCRC 12\n", UNTAKEN, ""},
        {"from with point 0 and domain", "From 2:250/1.0@fidonet\n", FROM, "2:250/1@fidonet"},
        {"from a point", "FROM 2:250/1.5\n", FROM, "2:250/1.5"},
        {"origin", "Origin 1:2/3\n", ORIGIN, "1:2/3"},
        {"last line without newline is lost", "Area FIRST\nArea SECOND", AREA, "FIRST"},
    };
    // Every case gets its own reader, so no value is carried over from the case before. The ASSERT
    // ends the test when there is no record, since the next line dereferences it.
    for (const auto& c : cases) {
        TicReader reader(c.content);
        ASSERT_NE(reader.tic(), nullptr) << c.name;
        EXPECT_EQ(c.field(*reader.tic()), c.expected) << c.name;
    }
}

// Lines whose keyword has no kind of its own are kept as TL_PLAIN, and so is an empty line; File
// is one of them although its value is also stored in a field. A Seenby whose address has a point
// gets a separate kind, by which the writer can leave it out.
TEST(ReadTic, EveryLineKeptInOrderWithItsKind)
{
    TicReader reader(
        "Created by SomeTic 1.0\n"
        "Area MYFILES\n"
        "File A.ZIP\n"
        "From 2:250/1\n"
        "Pw SECRET\n"
        "Path 2:250/1 123 Mon\n"
        "Seenby 2:250/1\n"
        "Seenby 2:250/1.5\n"
        "Path 2:250/2 456 Tue\n"
        "Seenby 2:250/3\n"
        "\n"
        "Lfn a long name.zip\n");
    ASSERT_NE(reader.tic(), nullptr);
    EXPECT_EQ(reader.texts(),
              (std::vector<std::string>{
                  "Created by SomeTic 1.0", "Area MYFILES", "File A.ZIP", "From 2:250/1",
                  "Pw SECRET", "Path 2:250/1 123 Mon", "Seenby 2:250/1", "Seenby 2:250/1.5",
                  "Path 2:250/2 456 Tue", "Seenby 2:250/3", "", "Lfn a long name.zip"}));
    EXPECT_EQ(reader.kinds(), (std::vector<uint16_t>{TL_PLAIN, TL_AREA, TL_PLAIN, TL_FROM, TL_PW,
                                                     TL_PATH, TL_SEENBY, TL_SEENBY_POINT, TL_PATH,
                                                     TL_SEENBY, TL_PLAIN, TL_PLAIN}));
    // Both pointers lead into the chain itself, each to the last line of its kind and not to the
    // end of the list: more lines follow the second Path, and the last Seenby comes after it.
    ASSERT_NE(reader.tic()->last_path, nullptr);
    EXPECT_EQ(reader.tic()->last_path->text, "Path 2:250/2 456 Tue");
    ASSERT_NE(reader.tic()->last_seenby, nullptr);
    EXPECT_EQ(reader.tic()->last_seenby->text, "Seenby 2:250/3");
}

TEST(ReadTic, LongLineKeepsItsStartAndTheNextLineIsRead)
{
    // 6 + 294 = 300 characters, more than a line keeps. The rest must be skipped up to the
    // newline; otherwise it would turn up as a line of its own between this one and Area.
    std::string long_line = "Ldesc " + std::string(294, 'x');
    TicReader reader(long_line + "\nArea MYFILES\n");
    ASSERT_NE(reader.tic(), nullptr);
    EXPECT_EQ(reader.texts(),
              (std::vector<std::string>{long_line.substr(0, TIC_LINE_MAX), "Area MYFILES"}));
    // The line after the cut one is also taken for its keyword, not merely stored.
    EXPECT_STREQ(reader.tic()->area_tag, "MYFILES");
}

// A line naming a file keeps a whole name of the longest length and one character more, so
// that a name too long is seen; every other line keeps TIC_LINE_MAX characters.
TEST(ReadTic, LinesNamingAFileKeepOneCharacterPastTheLongestName)
{
    const std::string long_value(400, 'n');
    for (std::string keyword :
         {"File", "LFILE", "Replaces", "Fullname", "Desc", "Ldesc", "Files"}) {
        SCOPED_TRACE(keyword);
        // "Files" is the trap here: it begins with "File" but is a different word, so it gets the
        // ordinary limit.
        bool names_file = keyword != "Desc" && keyword != "Ldesc" && keyword != "Files";
        std::string line = keyword + " " + long_value;
        TicReader reader(line + "\nArea MYFILES\n");
        ASSERT_NE(reader.tic(), nullptr);
        // The keyword, one blank, the longest name and one character more. For File with names of
        // up to 255 characters that is 4 + 1 + 255 + 1 = 261.
        std::size_t kept = names_file ? keyword.size() + 1 + FILE_NAME_MAX + 1 : TIC_LINE_MAX;
        EXPECT_EQ(reader.texts(), (std::vector<std::string>{line.substr(0, kept), "Area MYFILES"}));
    }
}

// A file without lines still gives a record, with null line pointers, zero numbers and empty
// texts, so code that uses a record need not treat this case apart.
TEST(ReadTic, EmptyFileGivesEmptyRecord)
{
    TicReader reader("");
    ASSERT_NE(reader.tic(), nullptr);
    const TicFile& t = *reader.tic();
    EXPECT_EQ(t.lines, nullptr);
    EXPECT_EQ(t.last_path, nullptr);
    EXPECT_EQ(t.last_seenby, nullptr);
    EXPECT_EQ(t.total_size, 0);
    EXPECT_EQ(t.crc, 0u);
    EXPECT_EQ(t.file_size, 0);
    EXPECT_EQ(t.file_time, 0u);
    // Compared as bytes, so that a field of the address cannot be forgotten in the check.
    const Address zero{};
    EXPECT_EQ(std::memcmp(&t.from, &zero, sizeof zero), 0);
    EXPECT_EQ(std::memcmp(&t.origin, &zero, sizeof zero), 0);
    for (const char* field : {t.file_name, t.replaces_name, t.pw, t.area_tag, t.file_desc})
        EXPECT_STREQ(field, "");
}

// Only the CR directly before the LF belongs to the line end: "c", CR, CR, LF keeps one CR. Text
// after the last LF is dropped. A NUL ends the text kept, but the line still runs on to its LF, so
// "x" is the next line and not "cd".
TEST(ReadTic, LineEnds)
{
    // Longer than the reader's piece of 16 KiB: a CR LF pair (its CR the last byte of the
    // piece) and an over-long line run across its end.
    std::string big;
    // Each line is 17 bytes with its newline. The loop stops at the first multiple of 17 that
    // reaches 16381, which is 964 lines or 16388 bytes, so both cuts below have enough to take
    // from.
    while (big.size() < 16384 - 3)
        big += "Ldesc 0123456789\n";
    const std::size_t filler = big.size() / 17;
    // The cut keeps bytes 0 to 16381. The x is then byte 16382, the CR 16383, the last of the
    // piece, and the LF 16384, the first of the next.
    const std::string big_crlf = big.substr(0, 16384 - 2) + "x\r\nLast\n";
    // The cut at 16284 leaves 957 whole lines and 15 characters of another. The 400 added make
    // that a line of 415, with 100 of them before the end of the piece and 300 after it.
    const std::string big_long = big.substr(0, 16384 - 100) + std::string(400, 'b') + "\nEnd\n";
    const struct {
        const char* name;
        std::string content;
        std::vector<std::string> lines;
    } cases[] = {
        {"LF", "one\ntwo\n", {"one", "two"}},
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"a lone CR is kept", "a\rb\nc\r\r\n", {"a\rb", "c\r"}},
        {"empty lines", "\n\nx\n", {"", "", "x"}},
        {"last line without newline", "one\ntwo", {"one"}},
        {"last line ends in a CR", "one\ntwo\r", {"one"}},
        {"a line ends at its NUL", std::string("ab\0cd\r\nx\n", 10), {"ab", "x"}},
        {"exactly the longest line",
         std::string(TIC_LINE_MAX, 'a') + "\nb\n",
         {std::string(TIC_LINE_MAX, 'a'), "b"}},
        {"the longest line with CR LF",
         std::string(TIC_LINE_MAX, 'a') + "\r\nb\n",
         {std::string(TIC_LINE_MAX, 'a'), "b"}},
        {"a CR in the last place kept",
         std::string(TIC_LINE_MAX - 1, 'a') + "\rx\nb\n",
         {std::string(TIC_LINE_MAX - 1, 'a') + "\r", "b"}},
        {"one more than the longest",
         std::string(TIC_LINE_MAX + 1, 'a') + "\nb\n",
         {std::string(TIC_LINE_MAX, 'a'), "b"}},
        {"one more than the longest, then a CR",
         std::string(TIC_LINE_MAX + 1, 'a') + "\r\nb\n",
         {std::string(TIC_LINE_MAX, 'a'), "b"}},
        {"long last line without newline", "x\n" + std::string(300, 'a'), {"x"}},
    };
    for (const auto& c : cases) {
        TicReader reader(c.content);
        EXPECT_EQ(reader.texts(), c.lines) << c.name;
    }

    // The 963 lines that the cut leaves whole take 16371 bytes. The 11 that remain of the 16382
    // are "Ldesc 01234", and the x completes that line.
    std::vector<std::string> lines(filler - 1, "Ldesc 0123456789");
    lines.push_back(big.substr((filler - 1) * 17, 16384 - 2 - (filler - 1) * 17) + "x");
    lines.push_back("Last");
    EXPECT_EQ(TicReader(big_crlf).texts(), lines) << "CR LF across the piece";
    const std::vector<std::string> texts = TicReader(big_long).texts();
    // Needed before the size less 2 is used as an index: the size is unsigned and would wrap round
    // on a shorter list.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.back(), "End");
    EXPECT_EQ(texts[texts.size() - 2].size(), TIC_LINE_MAX) << "long line across the piece";
    // 16284 / 17 gives the 957 whole lines; the long line and "End" make 959. A tail of the long
    // line read as a line of its own would raise the count.
    EXPECT_EQ(texts.size(), (16384 - 100) / 17 + 2);
}

// Writing: a TIC read from text, changed as the forwarding changes it, written to tic_out_dir.
class WriteTic : public ::testing::Test {
protected:
    // cf is shared by the whole test program, so TearDown empties the directory again and later
    // tests do not inherit this one.
    void SetUp() override { set_field(cf.tic_out_dir, dir.path() + "/"); }
    void TearDown() override { set_field(cf.tic_out_dir, ""); }

    // Writes `tic` and returns the bytes of the file written.
    std::string written(TicFile* tic, int keep_point_seenbys)
    {
        // write_tic puts the name it chose here. It starts out empty, so that the check of the
        // name below never reads an unset buffer.
        char path[128] = {};
        EXPECT_EQ(write_tic(tic, path, keep_point_seenbys), 0);
        // rfind from position 0 can match only at the start, which makes this a test for the
        // prefix.
        EXPECT_EQ(std::string(path).rfind(dir.path() + "/TK", 0), 0u) << path;
        return read_file(path);
    }

    TempDir dir;
};

// The Pw, Area and From lines are made anew from the fields of the record, each in its old place.
// Other lines go out as they were read, so both Desc lines survive although the field holds only
// the second, and the blanks inside an unknown line stay.
TEST_F(WriteTic, RewritesFromPwAndAreaAndKeepsTheRest)
{
    TicReader reader(
        "Created by SomeTic 1.0\r\n"
        "Area MYFILES\r\n"
        "File A.ZIP\r\n"
        "Desc first\r\n"
        "Desc second\r\n"
        "From 2:250/1.0@fidonet\r\n"
        "Pw OLDPW\r\n"
        "Unknown  keyword   kept\r\n"
        "Seenby 2:250/1\r\n"
        "Seenby 2:250/1.5\r\n"
        "Path 2:250/1 123 Mon\r\n");
    ASSERT_NE(reader.tic(), nullptr);
    TicFile* tic = reader.tic();
    // Only the fields change; the lines in the chain still say OLDPW and MYFILES, so the new
    // values can reach the file only through the fields.
    set_field(tic->pw, "NEWPW");
    set_field(tic->area_tag, "OTHER");

    const std::string without_points =
        "Created by SomeTic 1.0\r\n"
        "Area OTHER\r\n"
        "File A.ZIP\r\n"
        "Desc first\r\n"
        "Desc second\r\n"
        "From 2:250/1\r\n"
        "Pw NEWPW\r\n"
        "Unknown  keyword   kept\r\n"
        "Seenby 2:250/1\r\n"
        "Path 2:250/1 123 Mon\r\n";
    EXPECT_EQ(written(tic, 0), without_points);

    // The same record is written a second time, so the first write must not have removed the
    // point's Seenby from the chain. It comes back in its old place, just before Path.
    std::string with_points = without_points;
    with_points.insert(with_points.find("Path"), "Seenby 2:250/1.5\r\n");
    EXPECT_EQ(written(tic, 1), with_points);
}

TEST_F(WriteTic, FromShowsTheCurrentAddress)
{
    const struct {
        const char* address;
        const char* line;
    } cases[] = {
        {"2:250/1", "From 2:250/1\r\n"},
        {"2:250/1.0@fidonet", "From 2:250/1\r\n"},
        {"21:1/100.7@fsxnet", "From 21:1/100.7\r\n"},
    };
    for (const auto& c : cases) {
        TicReader reader("From 1:1/1\n");
        ASSERT_NE(reader.tic(), nullptr);
        // Changes the field and leaves the line read as "From 1:1/1". The expected line therefore
        // proves that the address comes from the field, with its point unless that is 0 and
        // without its domain.
        str2addr(c.address, &reader.tic()->from);
        EXPECT_EQ(written(reader.tic(), 0), c.line) << c.address;
    }
}

TEST_F(WriteTic, EachTicGetsItsOwnFile)
{
    TicReader reader("Area MYFILES\n");
    ASSERT_NE(reader.tic(), nullptr);
    char first[128] = {};
    char second[128] = {};
    ASSERT_EQ(write_tic(reader.tic(), first, 0), 0);
    ASSERT_EQ(write_tic(reader.tic(), second, 0), 0);
    EXPECT_STRNE(first, second);
    // Read only after both writes, so a second TIC written over the first would show. The input
    // ended in a bare LF; the writer ends its lines with CR LF.
    EXPECT_EQ(read_file(first), "Area MYFILES\r\n");
    EXPECT_EQ(read_file(second), "Area MYFILES\r\n");
}

TEST_F(WriteTic, UnwritableDirectoryEndsTheRun)
{
    set_field(cf.tic_out_dir, dir / "missing");
    TicReader reader("Area MYFILES\n");
    ASSERT_NE(reader.tic(), nullptr);
    // The fast style forks without starting the test program again, so the child already has the
    // record and the directory set above.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The block runs in a child process, so neither the exit with 1 nor the redirected output
    // touches the tests that follow.
    EXPECT_EXIT(
        {
            dup2(2, 1);  // the window text goes to standard output; the matcher reads stderr
            char path[128];
            write_tic(reader.tic(), path, 0);
        },
        testing::ExitedWithCode(1),
        "Unable to open unique TIC file to write to\nTerminal error has occured, exiting\n");
}

TEST(WriteTicLines, WriteErrorIsReported)
{
    TicReader reader("Area MYFILES\n");
    ASSERT_NE(reader.tic(), nullptr);
    // /dev/full can be opened, but writing to it fails for want of space. So short a text may sit
    // in the stream's buffer, so the error can come to light only when that is flushed.
    FilePtr full(dos_fopen("/dev/full", "w"));
    ASSERT_TRUE(full);
    // Here 0 means failure, the reverse of write_tic, which returns 0 when the file was written.
    EXPECT_EQ(write_tic_lines(full.get(), reader.tic(), 0), 0);
}

TEST(TicLines, NewLineAndLastLine)
{
    TicLine* first = new_tic_line("Path 2:250/1", TL_PATH);
    EXPECT_EQ(first->text, "Path 2:250/1");
    EXPECT_EQ(first->kind, TL_PATH);
    EXPECT_EQ(first->next, nullptr);
    EXPECT_EQ(find_last_line(first), first);
    first->next = new_tic_line("Seenby 2:250/1", TL_SEENBY);
    first->next->next = new_tic_line("x", TL_PLAIN);
    EXPECT_EQ(find_last_line(first), first->next->next);
    EXPECT_EQ(find_last_line(nullptr), nullptr);
    // The chain built by hand is hung in a record so that free_tic receives both together; first
    // must not be used after that.
    TicFile* tic = new_tic();
    tic->lines = first;
    free_tic(tic);
}

}  // namespace
