// Hatches through file-attach netmail: the subject of an attach holds at most 71 characters of
// the path as the attach stores it (absolute, as the mailer opens it).
#include <filesystem>
#include <string>
#include <vector>

#include "hatch_node.h"

namespace {

class HatchAttachPath : public HatchNode {
protected:
    void SetUp() override
    {
        config("outbound_type", "2");
        add_forward_area(AREA, {"2:280/3"});
        add_downlink("2:280/3");
    }

    // The subjects of the stored attach messages, one a line.
    std::string subjects() const
    {
        std::string text;
        for (const StoredAttach& message : attach_messages())
            text += message.subject + "\n";
        return text;
    }
};

// A path given relative is longer once made absolute, but what counts is the path stored: a
// relative one with steps that the absolute one drops fits.
TEST_F(HatchAttachPath, RelativePathThatFitsOnceAbsoluteIsAttached)
{
    put_hatched();
    const std::string relative = "./././././files/../files/../files/../files/../files/NEWFILE.ZIP";
    ASSERT_EQ(relative.size(), 63u);
    const std::string stored = path("files/NEWFILE.ZIP");
    ASSERT_LE(stored.size(), 71u) << "the temporary directory's path is too long for this test";
    RunResult run = hatch({"/HATCH", "/a", AREA, "/f", relative, "/d", "A new file"});
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_NE(subjects().find(stored + "\n"), std::string::npos) << subjects() << run.out;
}

// The longest path that fits is attached; one character more is refused, named with its length
// and the subject's, and no system gets a TIC.
TEST_F(HatchAttachPath, PathThatDoesNotFitTheSubjectNamesTheRealReason)
{
    const std::size_t around = path("files/").size() + std::string("/NEWFILE.ZIP").size();
    ASSERT_LT(around, 70u) << "the temporary directory's path is too long for this test";
    for (std::size_t length : {71u, 72u}) {
        SCOPED_TRACE(length);
        clear_hatch_output();
        const std::string sub(length - around, 'd');
        std::filesystem::create_directories(path("files/" + sub));
        put_hatched(sub + "/NEWFILE.ZIP");
        const std::string stored = path("files/" + sub + "/NEWFILE.ZIP");
        ASSERT_EQ(stored.size(), length);
        RunResult run = hatch({"/HATCH", "/a", AREA, "/f", "files/" + sub + "/NEWFILE.ZIP", "/d",
                               "A new file", "/NODUP"});
        if (length == 71) {
            EXPECT_EQ(run.exit_code, 0) << run.out;
            EXPECT_NE(subjects().find(stored + "\n"), std::string::npos) << subjects();
            continue;
        }
        EXPECT_EQ(run.exit_code, 1) << run.out;
        const std::string reason = "Path too long to attach : " + stored +
                                   " (72 characters, a file-attach subject holds 71)";
        EXPECT_TRUE(logged('*', reason)) << read_file(path("fendo.log"));
        // The reason of a failed open, which this is not, is not given.
        EXPECT_EQ(run.out.find("No such file"), std::string::npos) << run.out;
        EXPECT_EQ(read_file(path("fendo.log")).find("No such file"), std::string::npos)
            << read_file(path("fendo.log"));
        EXPECT_EQ(subjects(), "");
        EXPECT_EQ(tic_out_names(), Lines{});
    }
}

}  // namespace
