// A toss that an earlier run began, taken up from a progress record written as that run left
// it.
#include <filesystem>
#include <string>
#include <vector>

#include "support/toss_node.h"
#include "tic/toss_progress.h"

namespace {

using Lines = std::vector<std::string>;

class Resume : public TossNode {
protected:
    void SetUp() override
    {
        add_node("2:280/3", "PW3", "A", {{"flavour", toml_str("C")}});
        add_area(AREA, {{"forward_group", toml_str("A")},
                        {"connected", "[" + toml_str(UPLINK) + ", " + toml_str("2:280/3") + "]"}});
    }
};

TEST_F(Resume, TheLastTicNameNotedForASystemCounts)
{
    // The earlier run had placed and listed the file; the first name it noted for 2:280/3 was
    // taken by another file when it came to create it, so it noted a second name, and was
    // killed before that file existed.
    put("areas/TESTFILE/TEST.ZIP", FILE_CONTENT);
    put("areas/TESTFILE/FILES.BBS", "TEST.ZIP     [00] A test file\r\n");
    put_tic(TicText{});
    put("ticout/TK000001.TIC", "another file");
    std::string ticout = path("ticout") + "\\";
    put(PROGRESS_FILE, "TIC TEST.TIC\nDEST " + path("areas/TESTFILE") +
                           "\\TEST.ZIP\nLIST TEST.ZIP     [00] A test file\nSEND TESTFILE "
                           "2:280/3 " +
                           ticout + "TK000001.TIC\nSEND TESTFILE 2:280/3 " + ticout +
                           "TK000002.TIC\n");

    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(names_in("inbound"), Lines{});
    EXPECT_EQ(read_file(path(PROGRESS_FILE)), "");
    EXPECT_EQ(read_file(path("ticout/TK000001.TIC")), "another file");
    EXPECT_NE(read_file(path("ticout/TK000002.TIC")).find("\r\nFile TEST.ZIP\r\n"),
              std::string::npos);
    EXPECT_EQ(split_lines(read_file(path("outbound/01180003.clo")), "\n"),
              (Lines{path("areas/TESTFILE/TEST.ZIP"), "^" + path("ticout/TK000002.TIC")}));
    EXPECT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")), "TEST.ZIP     [00] A test file\r\n");
}

TEST_F(Resume, TemporaryFilesOfACutCopyAndListRewriteAreDeleted)
{
    // The earlier run was killed while it copied the file into its area and while it rewrote
    // the list: both left their temporary files, and the file is still in the inbound.
    put_file_and_tic();
    put("areas/TESTFILE/FILES.BBS", "OTHER.ZIP    [00] other\r\n");
    put("areas/TESTFILE/TEST.ZIP.~AbC123", "PK partial");
    put("areas/TESTFILE/FILES.BBS.~XyZ789", "OTHER.ZIP    [00] oth");
    put(PROGRESS_FILE, "TIC TEST.TIC\nDEST " + path("areas/TESTFILE") +
                           "\\TEST.ZIP\nLIST TEST.ZIP     [00] A test file\n");

    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(names_in("areas/TESTFILE"), (Lines{"FILES.BBS", "TEST.ZIP"}));
    EXPECT_EQ(read_file(path("areas/TESTFILE/TEST.ZIP")), FILE_CONTENT);
    EXPECT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")),
              "OTHER.ZIP    [00] other\r\nTEST.ZIP     [00] A test file\r\n");
    EXPECT_EQ(names_in("inbound"), Lines{});
}

// The toss was cut while it entered the placed file in a list that ended in an end-of-file
// mark without a line end: before the mark was cut off, after that, or after the entry was
// appended. Each way the entry ends up in the list once, on a line of its own.
TEST_F(Resume, ListEntryCutAtAnyStepIsListedOnce)
{
    const std::string entry = "TEST.ZIP     [00] A test file\r\n";
    const std::string states[] = {"OTHER.ZIP    [00] other\x1A", "OTHER.ZIP    [00] other",
                                  "OTHER.ZIP    [00] other\r\n" + entry};
    for (const std::string& list : states) {
        put("areas/TESTFILE/TEST.ZIP", FILE_CONTENT);
        put("areas/TESTFILE/FILES.BBS", list);
        put_tic(TicText{});
        put(PROGRESS_FILE, "TIC TEST.TIC\nDEST " + path("areas/TESTFILE") +
                               "\\TEST.ZIP\nLIST TEST.ZIP     [00] A test file\n");

        RunResult run = toss();

        EXPECT_EQ(run.exit_code, 0) << run.out;
        EXPECT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")),
                  "OTHER.ZIP    [00] other\r\n" + entry)
            << list;
        EXPECT_EQ(names_in("inbound"), Lines{});
    }
}

// A rewrite of a list behind a link leaves its temporary file beside the real list, where the
// resumed toss finds it.
TEST_F(Resume, TemporaryFileOfALinkedListRewriteIsDeleted)
{
    put_file_and_tic();
    std::filesystem::create_directory(path("lists"));
    put("lists/testfile.bbs", "OTHER.ZIP    [00] other\r\n");
    put("lists/testfile.bbs.~XyZ789", "OTHER.ZIP    [00] oth");
    std::filesystem::create_symlink("../../lists/testfile.bbs", path("areas/TESTFILE/FILES.BBS"));
    put(PROGRESS_FILE, "TIC TEST.TIC\nDEST " + path("areas/TESTFILE") +
                           "\\TEST.ZIP\nLIST TEST.ZIP     [00] A test file\n");

    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(names_in("lists"), Lines{"testfile.bbs"});
    EXPECT_EQ(read_file(path("lists/testfile.bbs")),
              "OTHER.ZIP    [00] other\r\nTEST.ZIP     [00] A test file\r\n");
}

// The earlier run was killed while it appended the file to the area's RA database: each of
// the three files holds part of the new entry. The resumed toss cuts each one back to the
// size that the record gave it and appends the entry once.
class ResumeInRaArea : public TossNode {
protected:
    void SetUp() override
    {
        for (const char* sub : {"ra", "ra/HDR", "ra/IDX", "ra/TXT"})
            std::filesystem::create_directory(path(sub));
        config("bbs_type", "1");
        config("ra_dir", toml_str(path("ra")));
        add_area(AREA, {{"ra_area", "3"}});
    }
};

TEST_F(ResumeInRaArea, DatabaseCutBackToTheRecordedSizesBeforeTheEntry)
{
    const std::string old_hdr(194, 'h');
    const std::string old_idx(41, 'i');
    const std::string old_txt("older\0", 6);
    put("ra/HDR/FDB3.HDR", old_hdr + std::string(100, 'x'));
    put("ra/IDX/FDB3.IDX", old_idx + std::string(20, 'x'));
    put("ra/TXT/FDB3.TXT", old_txt + "A te");
    put("areas/TESTFILE/TEST.ZIP", FILE_CONTENT);
    put("areas/TESTFILE/FILES.BBS", "TEST.ZIP     [00] A test file\r\n");
    put_tic(TicText{});
    put(PROGRESS_FILE, "TIC TEST.TIC\nDEST " + path("areas/TESTFILE") +
                           "\\TEST.ZIP\nLIST TEST.ZIP     [00] A test file\nRA 194 41 6\n");

    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    std::string hdr = read_file(path("ra/HDR/FDB3.HDR"));
    ASSERT_EQ(hdr.size(), 2 * 194u);
    EXPECT_EQ(hdr.substr(0, 194), old_hdr);
    EXPECT_EQ(hdr.substr(194, 9), "\x08TEST.ZIP");
    std::string idx = read_file(path("ra/IDX/FDB3.IDX"));
    ASSERT_EQ(idx.size(), 2 * 41u);
    EXPECT_EQ(idx.substr(0, 41), old_idx);
    EXPECT_EQ(read_file(path("ra/TXT/FDB3.TXT")), old_txt + std::string("A test file", 12));
    EXPECT_EQ(names_in("inbound"), Lines{});
}

}  // namespace
