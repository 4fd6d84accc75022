// The destination of a placed file is looked up once, and again only where entering the file in
// the list may have created it.
#include <filesystem>
#include <string>
#include <vector>

#include "support/toss_node.h"

namespace {

using Names = std::vector<std::string>;

class DestinationLookup : public TossNode {};

TEST_F(DestinationLookup, FileNamedLikeTheNewListReplacesIt)
{
    // The list step creates FILES.BBS; the move of "files.bbs" then finds it in its other case
    // and replaces it, as a second look-up of the destination would.
    add_area(AREA, {{"replace_ok", "true"}});
    put("inbound/files.bbs", FILE_CONTENT);
    TicText tic;
    tic.file = "files.bbs";
    put_tic(tic);

    RunResult run = toss();

    EXPECT_EQ(names_in("areas/TESTFILE"), Names{"FILES.BBS"}) << run.out;
    EXPECT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")), FILE_CONTENT);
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
