// The RA file database: record layouts, writers and appending a tossed file.
#include "listing/ra_database.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/config.h"
#include "support/temp_dir.h"
#include "system/dos_time.h"
#include "system/fixed_field.h"

namespace {

// Pins the bytes of the database by comparing them with offsets written out by hand, independent
// of the struct definitions. The writer tests send a record into a memory stream through
// `written`, while the AppendFilesBase tests run appendFilesBaseRA in a temporary directory and
// read the FDB3 files back. Both decode the bytes with the small readers at the top. A header
// record takes 194 bytes and an index record 41, and both end up holding the offset of the
// description in the text file. The tests share the global cf, so those that change it put the old
// value back.
uint32_t le32(const std::string& bytes, std::size_t offset)
{
    uint32_t v = 0;
    // Goes from the highest byte down, so 78 56 34 12 gives 0x12345678. The cast keeps a byte
    // above 0x7F from being sign-extended over the others, and at() throws when the record is too
    // short.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(bytes.at(offset + i));
    return v;
}

uint16_t le16(const std::string& bytes, std::size_t offset)
{
    // The shift binds tighter than the |, so only the second byte moves up: EF BE gives 0xBEEF.
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(offset)) |
                                 static_cast<uint8_t>(bytes.at(offset + 1)) << 8);
}

// The length byte and the text of the length-prefixed field at `offset` of size `size`.
std::string pascal_at(const std::string& bytes, std::size_t offset, std::size_t size)
{
    std::size_t n = static_cast<uint8_t>(bytes.at(offset));
    // `size` leaves out the length byte. A length above it is capped, so a wrong one cannot pull
    // in the fields that follow.
    return bytes.substr(offset + 1, n < size ? n : size);
}

// True when the `size` bytes from `offset` on are all zero.
bool zeros_at(const std::string& bytes, std::size_t offset, std::size_t size)
{
    // substr returns fewer bytes at the end of the input, so a record cut short compares unequal
    // instead of passing.
    return bytes.substr(offset, size) == std::string(size, '\0');
}

// What `write` puts on a stream, as bytes.
template <typename Write>
std::string written(Write write)
{
    char* data = nullptr;
    std::size_t size = 0;
    FILE* stream = open_memstream(&data, &size);
    write(stream);
    // The stream sets data and size for good only when it is flushed or closed, so the close must
    // come before the copy. The buffer is then the caller's to free.
    fclose(stream);
    std::string bytes(data, size);
    free(data);
    return bytes;
}

TEST(RaWriters, PascalStringFillsItsField)
{
    struct Case {
        const char* text;
        std::size_t field;
        std::string expected;
    };
    // `field` counts the text alone: 35 gives 36 bytes, the length 5, the 5 letters and 30 zeros.
    // A text that is too long is cut and its length byte says 4, not 11. The length stands in a
    // literal of its own because a hex escape would swallow the letters F and e of the name.
    const Case cases[] = {
        {"Fendo", 35, std::string("\x05") + "Fendo" + std::string(30, '\0')},
        {"ABCDEFGH.ZIP", 12, std::string("\x0c") + "ABCDEFGH.ZIP"},
        {"", 15, std::string(16, '\0')},
        {"TOOLONGTEXT", 4, std::string("\x04") + "TOOL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written([&](FILE* f) { writePascalStr(c.text, c.field, f); }), c.expected)
            << c.text;
}

TEST(RaWriters, NumbersAreLittleEndian)
{
    EXPECT_EQ(written([](FILE* f) { putl(0x12345678, f); }), "\x78\x56\x34\x12");
    EXPECT_EQ(written([](FILE* f) { putw16(0xBEEF, f); }), "\xEF\xBE");
    // The text goes out with its closing zero. The expected string needs the explicit 5, as it
    // would otherwise end before that zero.
    EXPECT_EQ(written([](FILE* f) { writeFilesTxt(f, "desc"); }), std::string("desc\0", 5));
}

TEST(RaWriters, PacksDosDateAndTime)
{
    DateTime epoch = {0, 0, 0, 0, 1980, 1, 1};
    // The values run minute, hour, second, hundredths, year, day, month. In the result 0x586F is
    // the date, 44 years after 1980, month 3, day 15, and 0x6DBD the time, 13 hours, 45 minutes
    // and 29, which is 59 seconds halved and rounded down. The 99 leaves no trace.
    DateTime later = {45, 13, 59, 99, 2024, 15, 3};
    EXPECT_EQ(packDosDateTime(&epoch), 0x00210000u);
    EXPECT_EQ(packDosDateTime(&later), 0x586F6DBDu);
}

TEST(RaWriters, HeaderRecordHasEveryFieldAtItsOffset)
{
    RaFileHeader hdr = {};
    set_pascal_str(&hdr.name, "ABCDEFGH.ZIP");
    // Every byte of a number differs from its neighbours, so swapped bytes or fields show up in
    // the comparison.
    hdr.size = 0x01020304;
    hdr.crc32 = 0xDEADBEEF;
    set_pascal_str(&hdr.uploader, "Fendo");
    hdr.upload_date = 0x11121314;
    hdr.file_date = 0x21222324;
    hdr.last_download = 0x31323334;
    hdr.times_downloaded = 0x4142;
    hdr.attributes = 0x51;
    set_pascal_str(&hdr.password, "SECRET");
    for (int i = 0; i < 5; ++i)
        set_pascal_str(&hdr.keywords[i], std::string("KEY") + char('1' + i));
    hdr.cost = 0x6162;
    hdr.desc_offset = 0x71727374;
    set_pascal_str(&hdr.reserved, "R");
    std::string b = written([&](FILE* f) { writeFilesHdr(f, &hdr); });

    // Stops the test on a wrong size, before the reads below run past the end.
    ASSERT_EQ(b.size(), 194u);
    EXPECT_EQ(b[0], 12);
    EXPECT_EQ(b.substr(1, 12), "ABCDEFGH.ZIP");
    EXPECT_EQ(le32(b, 13), 0x01020304u);
    EXPECT_EQ(le32(b, 17), 0xDEADBEEFu);
    EXPECT_EQ(pascal_at(b, 21, 35), "Fendo");
    // The uploader starts at 21 with a length byte and 5 letters, so its padding runs from 27 up
    // to the next field at 57.
    EXPECT_TRUE(zeros_at(b, 27, 30));
    EXPECT_EQ(le32(b, 57), 0x11121314u);
    EXPECT_EQ(le32(b, 61), 0x21222324u);
    EXPECT_EQ(le32(b, 65), 0x31323334u);
    EXPECT_EQ(le16(b, 69), 0x4142u);
    EXPECT_EQ(static_cast<uint8_t>(b[71]), 0x51u);
    EXPECT_EQ(pascal_at(b, 72, 15), "SECRET");
    // Each keyword takes 16 bytes, a length and 15 characters, so the five fill 88 to 167 and the
    // cost follows at 168.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pascal_at(b, 88 + 16 * i, 15), std::string("KEY") + char('1' + i));
    EXPECT_EQ(le16(b, 168), 0x6162u);
    EXPECT_EQ(le32(b, 170), 0x71727374u);
    EXPECT_EQ(pascal_at(b, 174, 19), "R");
    EXPECT_TRUE(zeros_at(b, 176, 18));
}

TEST(RaWriters, IndexRecordHasEveryFieldAtItsOffset)
{
    RaFileIndex idx = {};
    set_pascal_str(&idx.name, "A.ZIP");
    idx.upload_date = 0x11121314;
    for (int i = 0; i < 5; ++i)
        idx.keyword_crcs[i] = 0xA0A0A0A0u + i;
    idx.desc_offset = 0x71727374;
    std::string b = written([&](FILE* f) { writeFilesIdx(f, &idx); });

    ASSERT_EQ(b.size(), 41u);
    EXPECT_EQ(pascal_at(b, 0, 12), "A.ZIP");
    // The name field is 13 bytes, of which the length and "A.ZIP" use 6.
    EXPECT_TRUE(zeros_at(b, 6, 7));
    EXPECT_EQ(le32(b, 13), 0x11121314u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(le32(b, 17 + 4 * i), 0xA0A0A0A0u + i);
    EXPECT_EQ(le32(b, 37), 0x71727374u);
}

TEST(RaDatabaseUse, NeedsBbsTypeOneAndAnAreaNumber)
{
    struct Case {
        uint8_t bbs_type;
        int16_t ra_area;
        bool expected;
    };
    // Both conditions are needed: type 1 without an area number fails, and so does an area number
    // with type 0 or 2.
    const Case cases[] = {{1, 3, true}, {0, 3, false}, {2, 3, false}, {1, 0, false}};
    uint8_t saved = cf.bbs_type;
    for (const Case& c : cases) {
        cf.bbs_type = c.bbs_type;
        AreaRecord area{};
        area.ra_area = c.ra_area;
        EXPECT_EQ(uses_ra_database(&area), c.expected) << int(c.bbs_type) << " " << c.ra_area;
    }
    cf.bbs_type = saved;
}

// A BBS database directory (cf.ra_dir) with the HDR, IDX and TXT subdirectories.
class AppendFilesBase : public ::testing::Test {
protected:
    AppendFilesBase()
    {
        // Copied into a string of its own, because the next line overwrites the field. The
        // destructor writes the copy back.
        saved_ra_dir = std::string(field_text(cf.ra_dir));
        set_field(cf.ra_dir, root.path());
        // The number becomes part of the file names: FDB3.HDR, FDB3.IDX and FDB3.TXT.
        area.ra_area = 3;
    }
    ~AppendFilesBase() override { set_field(cf.ra_dir, saved_ra_dir); }

    // A null name leaves that directory out.
    void make_dirs(const char* hdr = "HDR", const char* idx = "IDX", const char* txt = "TXT")
    {
        for (const char* d : {hdr, idx, txt})
            if (d)
                std::filesystem::create_directory(root / d);
    }

    void append(const char* name, const std::string& desc)
    {
        TicFile tic;
        set_file_name(&tic, name);
        set_field(tic.file_desc, desc);
        tic.file_size = 1234;
        tic.crc = 0xCAFEF00D;
        tic.file_time = 0x5A2B6C3D;
        appendFilesBaseRA(&tic, &area);
    }

    TempDir root;
    std::string saved_ra_dir;
    AreaRecord area{};
};

TEST_F(AppendFilesBase, FirstFileOfANewArea)
{
    make_dirs();
    // The upload date comes from the clock during the append, so it can only be checked to lie
    // between the times taken before and after it.
    DateTime before, after;
    getDateTime(&before);
    append("ABCDEFGH.ZIP", "First file");
    getDateTime(&after);

    std::string hdr = read_file(root / "HDR/FDB3.HDR");
    std::string idx = read_file(root / "IDX/FDB3.IDX");
    ASSERT_EQ(hdr.size(), 194u);
    ASSERT_EQ(idx.size(), 41u);
    EXPECT_EQ(read_file(root / "TXT/FDB3.TXT"), std::string("First file\0", 11));

    EXPECT_EQ(hdr[0], 12);
    EXPECT_EQ(hdr.substr(1, 12), "ABCDEFGH.ZIP");
    EXPECT_EQ(le32(hdr, 13), 1234u);
    EXPECT_EQ(le32(hdr, 17), 0xCAFEF00Du);
    EXPECT_EQ(pascal_at(hdr, 21, 35), "Fendo");
    EXPECT_TRUE(zeros_at(hdr, 27, 30));
    uint32_t uploaded = le32(hdr, 57);
    EXPECT_GE(uploaded, packDosDateTime(&before));
    EXPECT_LE(uploaded, packDosDateTime(&after));
    EXPECT_EQ(le32(hdr, 61), 0x5A2B6C3Du);
    // A new record starts with the file's own time as its last download, not with zero.
    EXPECT_EQ(le32(hdr, 65), 0x5A2B6C3Du);
    EXPECT_TRUE(zeros_at(hdr, 69, 170 - 69));  // downloads, attributes, password, keywords, cost
    EXPECT_EQ(le32(hdr, 170), 0u);
    EXPECT_TRUE(zeros_at(hdr, 174, 20));

    EXPECT_EQ(idx.substr(0, 13), hdr.substr(0, 13));
    EXPECT_EQ(le32(idx, 13), uploaded);
    EXPECT_TRUE(zeros_at(idx, 17, 20));
    EXPECT_EQ(le32(idx, 37), 0u);
}

TEST_F(AppendFilesBase, EachAppendAddsRecordsAndTheNextOffset)
{
    make_dirs();
    append("A.ZIP", "First file");
    // A name already present gets a second record; nothing is replaced.
    append("A.ZIP", "line\nbreak");
    append("C.ZIP", "Third");

    std::string hdr = read_file(root / "HDR/FDB3.HDR");
    std::string idx = read_file(root / "IDX/FDB3.IDX");
    std::string txt = read_file(root / "TXT/FDB3.TXT");
    ASSERT_EQ(hdr.size(), 3 * 194u);
    ASSERT_EQ(idx.size(), 3 * 41u);
    EXPECT_EQ(txt, std::string("First file\0line\nbreak\0Third\0", 28));
    // Each offset is the text size before that append: "First file" and "line\nbreak" take 11
    // bytes each with their zero, so the third starts at 22 and the total is 28.
    const uint32_t offsets[] = {0, 11, 22};
    const char* names[] = {"A.ZIP", "A.ZIP", "C.ZIP"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pascal_at(hdr, 194 * i, 12), names[i]);
        EXPECT_EQ(pascal_at(idx, 41 * i, 12), names[i]);
        EXPECT_EQ(le32(hdr, 194 * i + 170), offsets[i]);
        EXPECT_EQ(le32(idx, 41 * i + 37), offsets[i]);
    }
}

TEST_F(AppendFilesBase, ExistingFilesInAnyCaseAreAppended)
{
    make_dirs("hdr", "idx", "txt");
    write_file(root / "txt/fdb3.txt", std::string("Older\0", 6));
    append("B.ZIP", "Newer");
    EXPECT_EQ(read_file(root / "txt/fdb3.txt"), std::string("Older\0Newer\0", 12));
    std::string hdr = read_file(root / "hdr/FDB3.HDR");  // new files get the name as given
    ASSERT_EQ(hdr.size(), 194u);
    // The six bytes of "Older" and its zero were there first, although this is the first header
    // record.
    EXPECT_EQ(le32(hdr, 170), 6u);
    EXPECT_EQ(std::filesystem::directory_iterator(root / "txt")->path().filename(), "fdb3.txt");
}

// The sizes taken before an append, and the cut back to them that a resumed toss makes: the
// database is as it was, a file that did not exist emptied.
TEST_F(AppendFilesBase, CutBackToTheSizesTakenBeforeAnAppendUndoesIt)
{
    make_dirs();
    const std::string old_idx(82, 'i');
    const std::string old_txt("older\0", 6);
    write_file(root / "IDX/FDB3.IDX", old_idx);
    write_file(root / "TXT/FDB3.TXT", old_txt);
    // A missing file is reported as -1, which keeps it apart from an empty one.
    RaSizes sizes = ra_database_sizes(&area);
    EXPECT_EQ((std::vector<long long>{sizes.hdr, sizes.idx, sizes.txt}),
              (std::vector<long long>{-1, 82, 6}));
    append("A.ZIP", "First file");
    ASSERT_EQ(read_file(root / "HDR/FDB3.HDR").size(), 194u);
    ra_database_cut(&area, sizes);
    EXPECT_EQ(read_file(root / "HDR/FDB3.HDR"), "");
    EXPECT_EQ(read_file(root / "IDX/FDB3.IDX"), old_idx);
    EXPECT_EQ(read_file(root / "TXT/FDB3.TXT"), old_txt);
}

TEST_F(AppendFilesBase, AFileThatCannotBeOpenedWritesNothing)
{
    const char* dirs[][3] = {
        {nullptr, "IDX", "TXT"}, {"HDR", nullptr, "TXT"}, {"HDR", "IDX", nullptr}};
    for (const auto& d : dirs) {
        // Clears what the round before created, so that exactly one directory is missing each
        // time.
        std::filesystem::remove_all(root / "HDR");
        std::filesystem::remove_all(root / "IDX");
        std::filesystem::remove_all(root / "TXT");
        make_dirs(d[0], d[1], d[2]);
        append("A.ZIP", "First file");
        // A file that is absent reads as "" too, so one check covers the missing directory and the
        // two files that could be opened.
        for (const char* file : {"HDR/FDB3.HDR", "IDX/FDB3.IDX", "TXT/FDB3.TXT"})
            EXPECT_EQ(read_file(root / file), "") << file;
    }
}

}  // namespace
