// Whole tosses into an area whose FILES.BBS is a symbolic link to a list elsewhere: the
// entries go into that list through the link, which stays a link; a list in another letter
// case gets them under its own name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run.h"
#include "support/toss_node.h"

namespace {

// The entries of the two files tossed.
const std::string ENTRIES =
    "A.ZIP        [00] Desc of A.ZIP\r\nB.ZIP        [00] Desc of B.ZIP\r\n";

class ListLink : public TossNode {
protected:
    // Two TICs of AREA with their files in the inbound, tossed in one run.
    void toss_two()
    {
        add_area(AREA);
        for (const char* name : {"A.ZIP", "B.ZIP"}) {
            std::string content = std::string("file ") + name;
            put(std::string("inbound/") + name, content);
            TicText tic;
            tic.file = name;
            tic.crc = crc_hex(content);
            tic.desc = std::string("Desc of ") + name;
            put_tic(tic, std::string(name, 1) + ".TIC");
        }
        RunResult run = toss();
        ASSERT_EQ(run.exit_code, 0) << run.out;
    }
};

TEST_F(ListLink, EntriesGoThroughTheLink)
{
    std::filesystem::create_directories(path("lists"));
    put("lists/real.txt", "OLD.ZIP An older file");
    std::filesystem::create_directories(path("areas/TESTFILE"));
    std::filesystem::create_symlink(path("lists/real.txt"), path("areas/TESTFILE/FILES.BBS"));
    toss_two();
    EXPECT_TRUE(std::filesystem::is_symlink(path("areas/TESTFILE/FILES.BBS")));
    EXPECT_EQ(read_file(path("lists/real.txt")), "OLD.ZIP An older file\r\n" + ENTRIES);
}

TEST_F(ListLink, ListInAnotherCaseKeepsItsName)
{
    std::filesystem::create_directories(path("areas/TESTFILE"));
    put("areas/TESTFILE/files.bbs", "OLD.ZIP An older file\r\n");
    toss_two();
    EXPECT_FALSE(std::filesystem::exists(path("areas/TESTFILE/FILES.BBS")));
    EXPECT_EQ(read_file(path("areas/TESTFILE/files.bbs")), "OLD.ZIP An older file\r\n" + ENTRIES);
}

}  // namespace
