// The destination of a placed file is looked up once, and again only where entering the file in
// the list may have created it.
#include <filesystem>
#include <string>
#include <vector>

#include "support/toss_node.h"

namespace {

using Names = std::vector<std::string>;

class DestinationLookup : public TossNode {};

TEST_F(DestinationLookup, FileNamedLikeTheListIsPlacedAndNotWrittenInto)
{
    // The file is placed before it is listed; the list it would be entered in is the file
    // itself (in another letter case), so it gets no entry.
    add_area(AREA, {{"replace_ok", "true"}});
    put("inbound/files.bbs", FILE_CONTENT);
    TicText tic;
    tic.file = "files.bbs";
    put_tic(tic);

    RunResult run = toss();

    EXPECT_EQ(names_in("areas/TESTFILE"), Names{"files.bbs"}) << run.out;
    EXPECT_EQ(read_file(path("areas/TESTFILE/files.bbs")), FILE_CONTENT);
    EXPECT_EQ(names_in("inbound"), Names{});
}

TEST_F(DestinationLookup, NewFileInAnAreaDirectoryOfOtherCaseKeepsItsName)
{
    add_area(AREA);
    std::filesystem::rename(path("areas/TESTFILE"), path("areas/testfile"));
    put("areas/testfile/OTHER.ZIP", "other");
    put_file_and_tic();

    RunResult run = toss();

    EXPECT_EQ(names_in("areas/testfile"), (Names{"FILES.BBS", "OTHER.ZIP", "TEST.ZIP"})) << run.out;
    EXPECT_EQ(read_file(path("areas/testfile/TEST.ZIP")), FILE_CONTENT);
}

}  // namespace
