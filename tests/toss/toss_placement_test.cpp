// Where an accepted file goes: replacement, full-path lists, pass-through areas, the RA
// database, and moves across file systems.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "support/toss_node.h"
#include "system/dos_time.h"

namespace {

using Names = std::vector<std::string>;

// Name padded to 12 characters, a space, then the rest; the tests compare lists byte for byte, so
// padding and CR LF count.
const std::string ENTRY = "TEST.ZIP     [00] A test file\r\n";

class Placement : public TossNode {};

TEST_F(Placement, ReplaceOkOverwritesFileAndItsOldEntry)
{
    add_area(AREA, {{"replace_ok", "true"}});
    put("areas/TESTFILE/TEST.ZIP", "old version");
    // The old entry comes first, followed by a comment line and an entry of another file. Only the
    // old entry may go; the other two keep their order and the new entry is added at the end.
    put("areas/TESTFILE/FILES.BBS",
        "TEST.ZIP     [00] old version\r\n a comment\r\nOTHER.ZIP    [00] other\r\n");
    put_file_and_tic();

    RunResult run = toss();

    EXPECT_EQ(read_file(path("areas/TESTFILE/TEST.ZIP")), FILE_CONTENT) << run.out;
    EXPECT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")),
              " a comment\r\nOTHER.ZIP    [00] other\r\n" + ENTRY);
    EXPECT_EQ(names_in("inbound"), Names{});
}

// The file on disk keeps its old spelling test.zip, while the list entry is written with the
// spelling of the TIC. The lower-case entry is removed too, so entries are matched without regard
// to case.
TEST_F(Placement, ReplacedFileInOtherCaseKeepsItsName)
{
    add_area(AREA, {{"replace_ok", "true"}});
    put("areas/TESTFILE/test.zip", "old version");
    put("areas/TESTFILE/FILES.BBS", "test.zip     [00] old version\r\n");
    put_file_and_tic();

    RunResult run = toss();

    EXPECT_EQ(names_in("areas/TESTFILE"), (Names{"FILES.BBS", "test.zip"})) << run.out;
    EXPECT_EQ(read_file(path("areas/TESTFILE/test.zip")), FILE_CONTENT);
    EXPECT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")), ENTRY);
}

// The name in the Replaces line differs from the new file, so both the old file and its entry have
// to be removed by that line and not by the overwriting of an equal name.
TEST_F(Placement, ReplacesLineDeletesTheOlderFile)
{
    add_area(AREA, {{"replace_ok", "true"}});
    put("areas/TESTFILE/OLD.ZIP", "old");
    put("areas/TESTFILE/FILES.BBS", "OLD.ZIP      [00] old\r\n");
    TicText tic;
    tic.replaces = "OLD.ZIP";
    put_file_and_tic(tic);

    RunResult run = toss();

    EXPECT_EQ(names_in("areas/TESTFILE"), (Names{"FILES.BBS", "TEST.ZIP"})) << run.out;
    EXPECT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")), ENTRY);
}

// Without replace_ok the same TIC is still accepted, but the older file survives next to the new
// one.
TEST_F(Placement, ReplacesLineIsIgnoredWithoutReplaceOk)
{
    add_area(AREA);
    put("areas/TESTFILE/OLD.ZIP", "old");
    TicText tic;
    tic.replaces = "OLD.ZIP";
    put_file_and_tic(tic);

    toss();

    EXPECT_EQ(names_in("areas/TESTFILE"), (Names{"FILES.BBS", "OLD.ZIP", "TEST.ZIP"}));
}

TEST_F(Placement, FullPathListGetsEntryButNoRemoval)
{
    std::filesystem::create_directory(path("lists"));
    std::string list = path("lists/MYLIST.BBS");
    // list_name holds a full path here, not a plain name inside the area directory. The new entry
    // is appended to that list, but the old one is not taken out, so TEST.ZIP appears twice. No
    // FILES.BBS is created in the area.
    add_area(AREA, {{"replace_ok", "true"}, {"list_name", toml_str(list)}});
    put("areas/TESTFILE/TEST.ZIP", "old version");
    put("lists/MYLIST.BBS", "TEST.ZIP     [00] old version\r\n");
    put_file_and_tic();

    RunResult run = toss();

    EXPECT_EQ(read_file(path("areas/TESTFILE/TEST.ZIP")), FILE_CONTENT) << run.out;
    EXPECT_EQ(read_file(list), "TEST.ZIP     [00] old version\r\n" + ENTRY);
    EXPECT_EQ(names_in("areas/TESTFILE"), Names{"TEST.ZIP"});
}

TEST_F(Placement, ExistingFileWithoutReplaceOkIsLoggedNotShown)
{
    add_area(AREA);
    put("areas/TESTFILE/TEST.ZIP", "old version");
    put_file_and_tic();

    RunResult run = toss();

    std::string text = "Error - File " + path("areas/TESTFILE") + "/TEST.ZIP already exists";
    EXPECT_TRUE(logged('*', text));
    // The search is case-sensitive, so the general "ERROR : File move failed" row does not count.
    // Only the detailed text is kept off the screen; for a pass-through area the same kind of text
    // is shown as well as logged.
    EXPECT_EQ(run.out.find("Error - File"), std::string::npos) << run.out;
    EXPECT_EQ(read_file(path("areas/TESTFILE/TEST.ZIP")), "old version");
}

TEST_F(Placement, PassThroughFileGoesToHoldingWithoutList)
{
    add_area(AREA, {{"passthru", "true"}});
    put_file_and_tic();

    RunResult run = toss();

    EXPECT_EQ(read_file(path("holding/TEST.ZIP")), FILE_CONTENT) << run.out;
    // A pass-through area leaves its own directory empty: neither the file nor a FILES.BBS may
    // appear there.
    EXPECT_EQ(names_in("areas/TESTFILE"), Names{});
    EXPECT_EQ(names_in("inbound"), Names{});
    EXPECT_NE(run.out.find("\n    Area is passthru\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n    Moving to : " + path("holding") + "/TEST.ZIP\n"),
              std::string::npos)
        << run.out;
}

TEST_F(Placement, PassThroughFileAlreadyHeldFails)
{
    add_area(AREA, {{"passthru", "true"}});
    put("holding/TEST.ZIP", "held");
    put_file_and_tic();

    RunResult run = toss();

    std::string text = "Error - File " + path("holding") + "/TEST.ZIP already exists";
    // Unlike the case of a normal area, the detail goes to the screen too. The held file must
    // survive and the TIC becomes .BAD like any other failed one.
    EXPECT_NE(run.out.find("\n    " + text + "\n"), std::string::npos) << run.out;
    EXPECT_TRUE(logged('*', text));
    EXPECT_TRUE(logged('*', "ERROR : File move failed"));
    EXPECT_TRUE(file_exists(path("inbound/TEST.BAD")));
    EXPECT_EQ(read_file(path("holding/TEST.ZIP")), "held");
}

TEST_F(Placement, UnwritableListKeepsTheTicAndTheRerunListsTheFileOnce)
{
    // A directory where the list should be: it cannot be opened for appending.
    add_area(AREA);
    std::filesystem::create_directory(path("areas/TESTFILE/FILES.BBS"));
    put_file_and_tic();

    RunResult run = toss();

    const std::string list = dir / "areas/TESTFILE/FILES.BBS";
    const std::string failure = "Unable to write " + list + " (Is a directory)";
    // An unwritable list ends the run with its own exit code, in contrast to a refused TIC, which
    // leaves it at 0.
    EXPECT_EQ(run.exit_code, 4) << run.out;
    // Only the start of the message is searched for, because the screen wraps the long row.
    EXPECT_NE(run.out.find(" Error : Unable to write "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n The TIC is kept for the next run\n"), std::string::npos) << run.out;
    EXPECT_TRUE(logged('*', "ERROR : " + failure + "; TIC kept"));
    EXPECT_TRUE(logged('+', "Fendo ended with exit code 4: " + failure));
    // The file has already left the inbound, as it is placed before it is listed. The TIC stays
    // under its own name, not as .BAD, so that the next run picks it up.
    EXPECT_EQ(names_in("inbound"), Names{"TEST.TIC"});

    // With the directory gone the list can be created. The rerun finds TEST.ZIP in the area and
    // not in the inbound, and must finish the entry instead of reporting a missing or already
    // existing file.
    std::filesystem::remove(path("areas/TESTFILE/FILES.BBS"));
    RunResult rerun = toss();
    EXPECT_EQ(rerun.exit_code, 0) << rerun.out;
    EXPECT_EQ(names_in("inbound"), Names{});
    EXPECT_EQ(read_file(path("areas/TESTFILE/TEST.ZIP")), FILE_CONTENT);
    EXPECT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")), ENTRY);
}

TEST_F(Placement, ExistingBadNameGetsNextFreeName)
{
    add_area(AREA);
    // The name .BAD is occupied, so this failure goes to .BA1 and the earlier one keeps its
    // content.
    put("inbound/TEST.BAD", "first failure");
    TicText tic;
    tic.pw = "WRONG";
    put_file_and_tic(tic);

    RunResult run = toss();

    EXPECT_EQ(read_file(path("inbound/TEST.BAD")), "first failure");
    EXPECT_EQ(read_file(path("inbound/TEST.BA1")), tic.to_text()) << run.out;
    EXPECT_FALSE(file_exists(path("inbound/TEST.TIC")));
}

TEST_F(Placement, RaDatabaseGetsEntry)
{
    // The parent comes first in the list because create_directory makes a single level and fails
    // when the parent is missing.
    for (const char* sub : {"ra", "ra/HDR", "ra/IDX", "ra/TXT"})
        std::filesystem::create_directory(path(sub));
    config("bbs_type", "1");
    config("ra_dir", toml_str(path("ra")));
    add_area(AREA, {{"ra_area", "3"}});
    put_file_and_tic();
    const time_t stamp = 1700000000;  // the file's time, which the entry carries as its date
    const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
    // Set after the file is written, since writing would renew its time. Both the access and the
    // modification time get the stamp.
    ASSERT_EQ(utimensat(AT_FDCWD, path("inbound/TEST.ZIP").c_str(), times, 0), 0);

    RunResult run = toss();

    std::string hdr = read_file(path("ra/HDR/FDB3.HDR"));
    // An assertion, not an expectation: the reads below go up to offset 65 and need the full 194
    // bytes.
    ASSERT_EQ(hdr.size(), 194u) << run.out;
    // The name is stored with a length byte in front, 8 for TEST.ZIP.
    EXPECT_EQ(hdr.substr(0, 9), "\x08TEST.ZIP");
    uint32_t size = 0;
    uint32_t file_date = 0;
    // Offsets 13 and 61 are not multiples of 4, so the values are copied out rather than read
    // through a uint32_t pointer.
    std::memcpy(&size, hdr.data() + 13, sizeof size);
    std::memcpy(&file_date, hdr.data() + 61, sizeof file_date);
    EXPECT_EQ(size, std::string(FILE_CONTENT).size());
    EXPECT_EQ(file_date, pack_dos_time(stamp));
    EXPECT_EQ(read_file(path("ra/IDX/FDB3.IDX")).size(), 41u);
    // The literal has 11 characters; the length 12 takes in its terminating zero, which the text
    // file must contain as well.
    EXPECT_EQ(read_file(path("ra/TXT/FDB3.TXT")), std::string("A test file", 12));
}

TEST_F(Placement, RaDatabaseUntouchedForOtherBbsType)
{
    for (const char* sub : {"ra", "ra/HDR", "ra/IDX", "ra/TXT"})
        std::filesystem::create_directory(path(sub));
    // Everything else matches the test before, including the directories and ra_area, so the type
    // alone keeps the database untouched.
    config("bbs_type", "0");
    config("ra_dir", toml_str(path("ra")));
    add_area(AREA, {{"ra_area", "3"}});
    put_file_and_tic();

    toss();

    EXPECT_TRUE(file_exists(path("areas/TESTFILE/TEST.ZIP")));
    EXPECT_EQ(names_in("ra/HDR"), Names{});
}

// An area directory on another file system than the node directory (/dev/shm is a tmpfs on
// most systems); the test is skipped where there is none.
class CrossDevice : public Placement {
protected:
    void SetUp() override
    {
        // A writable array is needed, as mkdtemp replaces the X characters in place with the name
        // it made.
        char pattern[] = "/dev/shm/fendo-xdev-XXXXXX";
        struct stat shm {
        }, node{};
        // mkdtemp stands last, so no directory is made when an earlier condition already skips the
        // test. A rename cannot cross file systems, and different st_dev values ensure that the
        // move is really a copy.
        if (stat("/dev/shm", &shm) != 0 || stat(dir.path().c_str(), &node) != 0 ||
            shm.st_dev == node.st_dev || !mkdtemp(pattern))
            GTEST_SKIP() << "no second file system at /dev/shm";
        area_dir_ = pattern;
        add_area(AREA, {{"directory", toml_str(area_dir_)}});
    }
    void TearDown() override
    {
        // TearDown also runs after a skip. The path is then still empty and there is nothing to
        // remove.
        if (!area_dir_.empty())
            std::filesystem::remove_all(area_dir_);
    }
    Names area_names() const
    {
        Names names;
        for (const auto& entry : std::filesystem::directory_iterator(area_dir_))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted for the comparison.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string area_dir_;
};

TEST_F(CrossDevice, FileIsCopiedAndSourceDeleted)
{
    put_file_and_tic();

    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(area_names(), (Names{"FILES.BBS", "TEST.ZIP"}));
    EXPECT_EQ(read_file(area_dir_ + "/TEST.ZIP"), FILE_CONTENT);
    EXPECT_EQ(names_in("inbound"), Names{});
}

TEST_F(CrossDevice, FullTargetEndsRunWithCode2AndKeepsSource)
{
    // Four times the limit set below, so the copy breaks off partway. The inbound file is written
    // before the limit applies.
    std::string big(256 * 1024, 'x');
    put("inbound/TEST.ZIP", big);
    TicText tic;
    tic.crc = crc_hex(big);
    put_tic(tic);

    // Files cannot grow beyond 64 KiB: the copy fails as on a full disk. The limit and the
    // ignored SIGXFSZ are inherited by fendo.
    RunResult run;
    {
        // The limit lasts only for this block, so the rerun below works without it; run is
        // declared outside to keep the result.
        FileSizeLimit full_disk(64 * 1024);
        run = toss();
    }

    EXPECT_EQ(run.exit_code, 2) << run.out;
    EXPECT_NE(run.out.find("\nOut of drive space on target drive.  Exit level 2\n"),
              std::string::npos)
        << run.out;
    // The source may be deleted only after a complete copy. Here it must still hold all 256 KiB,
    // with the TIC beside it, or the rerun would have nothing to finish.
    EXPECT_EQ(read_file(path("inbound/TEST.ZIP")), big);
    EXPECT_TRUE(file_exists(path("inbound/TEST.TIC")));
    // Nothing is listed before the file is in place, and no copy, whole or partial, is left.
    EXPECT_EQ(area_names(), Names{});
    std::vector<std::string> lines = log_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(
        lines.back().ends_with(" FENDO Fendo ended with exit code 2: Out of drive space "
                               "copying to " +
                               area_dir_ + "/TEST.ZIP"))
        << lines.back();

    // With room again, the next run finishes the toss.
    RunResult rerun = toss();
    EXPECT_EQ(rerun.exit_code, 0) << rerun.out;
    EXPECT_EQ(area_names(), (Names{"FILES.BBS", "TEST.ZIP"}));
    EXPECT_EQ(names_in("inbound"), Names{});
}

}  // namespace
