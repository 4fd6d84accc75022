// Whole maintenance runs with netmail attaches deleting the outgoing TICs that no attach
// message of ours names any more.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "maint_node.h"

namespace {

class DelTics : public MaintNode {
protected:
    void SetUp() override
    {
        config("outbound_type", "2");
        for (const char* name : {"TK000001.TIC", "TK000002.TIC", "tk000003.tic", "TK000004.TIC"})
            put_outgoing_tic(name, "PASS.ZIP");
    }
};

TEST_F(DelTics, OnlyAttachesOfOursWithTheFileAttachedBitProtectATic)
{
    // Ours, naming the file and the TIC in one subject, the TIC in another case (short paths,
    // so that both fit the subject).
    put_msg("2.msg", our_attach("/fido/holding/PASS.ZIP /fido/out/tk000001.tic"));
    // Ours, the TIC alone, from our name in capitals.
    StoredMsgText capitals = our_attach(path("ticout/TK000003.TIC"));
    capitals.from_name = "FENDO";
    put_msg("3.msg", capitals);
    // From another sender.
    StoredMsgText other = our_attach(path("ticout/TK000002.TIC"));
    other.from_name = "Sysop";
    put_msg("4.msg", other);
    // Ours without the FileAttached bit.
    StoredMsgText plain = our_attach(path("ticout/TK000004.TIC"));
    plain.attribute = 0x0080;
    put_msg("5.msg", plain);

    RunResult run = maint();
    EXPECT_EQ(tic_out_names(), (Lines{"TK000001.TIC", "tk000003.tic"})) << run.out;
    EXPECT_TRUE(shows_line(run.out, "Found 2 TIC attaches")) << run.out;
    EXPECT_TRUE(shows_line(run.out, "Deleted 2 TICs")) << run.out;
    EXPECT_EQ(names_in("netmail").size(), 4u);
}

// A message that cannot be read might name any TIC: none is deleted.
TEST_F(DelTics, UnreadableMessageStopsBeforeAnythingIsDeleted)
{
    put_msg("2.msg", our_attach(path("ticout/TK000001.TIC")));
    put("netmail/3.msg", "a cut header");
    put_msg("4.msg", our_attach(path("ticout/TK000002.TIC")));
    RunResult run = maint();
    EXPECT_EQ(tic_out_names().size(), 4u) << run.out;
    EXPECT_TRUE(shows_line(run.out, "Found 1 TIC attaches")) << run.out;
    EXPECT_TRUE(shows_line(run.out, "Fatal Error reading " + path("netmail/3.msg") + "."))
        << run.out;
    EXPECT_TRUE(shows_line(run.out, "   Aborting")) << run.out;
    EXPECT_EQ(run.out.find("Deleted 0 TICs"), std::string::npos) << run.out;
    EXPECT_TRUE(
        shows_line(run.out, "  \u25A0 Deleted 0 files of the holding directory and 0 sent TICs"))
        << run.out;
}

TEST_F(DelTics, MessageThatCannotBeOpenedStopsBeforeAnythingIsDeleted)
{
    put_msg("2.msg", our_attach(path("ticout/TK000001.TIC")));
    RunResult run = maint_as_other_user(0, [&] {
        std::filesystem::permissions(path("netmail/2.msg"), std::filesystem::perms::none);
    });
    EXPECT_EQ(tic_out_names().size(), 4u) << run.out;
    EXPECT_TRUE(shows_line(run.out, "Error opening file " + path("netmail/2.msg"))) << run.out;
}

// A sent TIC that cannot be deleted is named, the others are still tried, and the run ends
// with its own exit code.
TEST_F(DelTics, TicThatCannotBeDeletedIsShownAndEndsTheRunWithItsCode)
{
    put_msg("2.msg", our_attach(path("ticout/TK000001.TIC")));
    RunResult run = maint_as_other_user(MAINT_KEPT_EXIT, [&] {
        namespace fs = std::filesystem;
        fs::permissions(path("ticout"), fs::perms::owner_read | fs::perms::owner_exec);
    });
    EXPECT_EQ(tic_out_names().size(), 4u) << run.out;
    for (const char* name : {"TK000002.TIC", "tk000003.tic", "TK000004.TIC"})
        EXPECT_NE(run.out.find("Error : Unable to delete " + path("ticout/") + name + ": "),
                  std::string::npos)
            << run.out;
    EXPECT_TRUE(shows_line(run.out, "Deleted 0 TICs")) << run.out;
}

TEST_F(DelTics, DoesNotRunWithFlowFiles)
{
    config("outbound_type", "1");
    RunResult run = maint();
    EXPECT_EQ(tic_out_names().size(), 4u) << run.out;
    EXPECT_EQ(run.out.find("Deleting sent TIC files"), std::string::npos) << run.out;
}

}  // namespace
