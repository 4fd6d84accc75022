// Whole maintenance runs deleting the pass-through files of the holding directory once
// nothing has still to send them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "maint_node.h"

namespace {

using Holding = MaintNode;

TEST_F(Holding, FileStaysUntilBothOfItsOutgoingTicsAreGone)
{
    put("holding/PASS.ZIP", "data");
    put_outgoing_tic("TK000001.TIC", "PASS.ZIP");
    put_outgoing_tic("TK000002.TIC", "pass.zip");
    put_outgoing_tic("TK000003.TIC", "OTHER.ZIP");
    put("ticout/TK000004.TIC", "");  // an empty TIC announces nothing

    RunResult run = maint();
    EXPECT_TRUE(file_exists(path("holding/PASS.ZIP"))) << run.out;
    std::filesystem::remove(path("ticout/TK000001.TIC"));
    run = maint();
    EXPECT_TRUE(file_exists(path("holding/PASS.ZIP"))) << run.out;
    EXPECT_EQ(run.out.find(DELETING), std::string::npos) << run.out;

    std::filesystem::remove(path("ticout/TK000002.TIC"));
    run = maint();
    EXPECT_EQ(names_in("holding"), Lines{}) << run.out;
    EXPECT_TRUE(shows_line(run.out, std::string(DELETING) + "PASS.ZIP")) << run.out;
    // The outgoing TICs are not the maintenance run's to delete with flow files.
    EXPECT_EQ(tic_out_names(), (Lines{"TK000003.TIC", "TK000004.TIC"}));
}

TEST_F(Holding, TicsInTheHoldingDirectoryAreNeverDeleted)
{
    put("holding/KEEP.TIC", "Area X\r\n");
    put("holding/keep2.tic", "");
    put("holding/GONE.ZIP", "data");
    put("holding/NOEXT", "data");
    RunResult run = maint();
    EXPECT_EQ(names_in("holding"), (Lines{"KEEP.TIC", "keep2.tic"})) << run.out;
    EXPECT_TRUE(shows_line(run.out, std::string(DELETING) + "NOEXT")) << run.out;
    // Without attach messages there are no sent TICs to delete: the count names the files only.
    EXPECT_TRUE(shows_line(run.out, "  \u25A0 Deleted 2 files of the holding directory"))
        << run.out;
}

// A files-only recipient gets the file without a TIC: its flow-file line keeps the file until
// the mailer marks it sent ('~') or removes it. Lines of every flavour, zone and point count.
TEST_F(Holding, PendingFlowFileLinesKeepTheFile)
{
    std::filesystem::create_directories(path("outbound.003/01180005.pnt"));
    struct Case {
        const char* flow;
        std::string line;
        bool kept;
        const char* end = "\n";  // what follows the line: the last line may have no line end
    };
    const Case cases[] = {
        {"outbound/01180003.flo", path("holding/PASS.ZIP"), true},
        {"outbound/01180003.clo", "#" + path("holding/pass.zip"), true},
        {"outbound.003/01180004.hlo", "^" + path("holding/PASS.ZIP"), true},
        {"outbound.003/01180005.pnt/00000001.dlo", path("holding/PASS.ZIP") + "\r", true},
        {"outbound/01180003.flo", "~" + path("holding/PASS.ZIP"), false},
        {"outbound/01180003.flo", path("areas/TESTFILE/OTHER.ZIP"), false},
        {"outbound/01180003.flo", path("holding/PASS.ZIP"), true, ""},
        {"outbound/01180003.clo", "^" + path("holding/PASS.ZIP"), true, ""},
        // Blanks that a hand edit left behind the path are no part of the name.
        {"outbound/01180003.hlo", "@" + path("holding/PASS.ZIP") + "  \r", true},
    };
    for (const Case& c : cases) {
        put("holding/PASS.ZIP", "data");
        put(c.flow, "/somewhere/else/A.ZIP\n" + c.line + c.end);
        RunResult run = maint();
        EXPECT_EQ(file_exists(path("holding/PASS.ZIP")), c.kept) << c.flow << " " << c.line << "\n"
                                                                 << run.out;
        std::filesystem::remove(path(c.flow));
    }
}

TEST_F(Holding, AttachMessagesOfOursKeepTheFile)
{
    config("outbound_type", "2");
    put("holding/PASS.ZIP", "data");
    put("holding/SECOND.ZIP", "data");
    put("holding/THEIRS.ZIP", "data");
    put_msg("2.msg", our_attach(path("holding/PASS.ZIP")));
    // The file second in a combined subject (short paths, so that both fit it).
    put_msg("3.msg", our_attach("/fido/out/TK000001.TIC /fido/holding/SECOND.ZIP"));
    StoredMsgText theirs = our_attach(path("holding/THEIRS.ZIP"));
    theirs.from_name = "Sysop";
    put_msg("4.msg", theirs);
    RunResult run = maint();
    EXPECT_EQ(names_in("holding"), (Lines{"PASS.ZIP", "SECOND.ZIP"})) << run.out;
}

// A file that cannot be deleted stays, each one is named, and the run ends with its own exit
// code so that cron sees it.
TEST_F(Holding, FileThatCannotBeDeletedIsShownAndEndsTheRunWithItsCode)
{
    put("holding/PASS.ZIP", "data");
    put("holding/OTHER.ZIP", "data");
    RunResult run = maint_as_other_user(MAINT_KEPT_EXIT, [&] {
        namespace fs = std::filesystem;
        fs::permissions(path("holding"), fs::perms::owner_read | fs::perms::owner_exec);
    });
    EXPECT_EQ(names_in("holding"), (Lines{"OTHER.ZIP", "PASS.ZIP"})) << run.out;
    for (const char* name : {"PASS.ZIP", "OTHER.ZIP"})
        EXPECT_NE(run.out.find("Error : Unable to delete " + path("holding/") + name + ": "),
                  std::string::npos)
            << run.out;
}

// What cannot be read might name any file: nothing is deleted, and the run says why.
TEST_F(Holding, UnreadableOutgoingTicKeepsTheFiles)
{
    put("holding/PASS.ZIP", "data");
    put_outgoing_tic("TK000001.TIC", "OTHER.ZIP");
    put_outgoing_tic("TK000002.TIC", "OTHER.ZIP");
    RunResult run = maint_as_other_user(0, [&] {
        std::filesystem::permissions(path("ticout/TK000002.TIC"), std::filesystem::perms::none);
    });
    EXPECT_EQ(names_in("holding"), Lines{"PASS.ZIP"}) << run.out;
    EXPECT_TRUE(shows_line(run.out, "  \u25A0 Error opening file : TK000002.TIC")) << run.out;
}

TEST_F(Holding, UnreadableFlowFileOrMessageKeepsTheFiles)
{
    struct Case {
        const char* rel;
        std::string content;
        const char* shown;
    };
    const Case cases[] = {
        {"outbound/01180003.flo", "/x/OTHER.ZIP\n", "  \u25A0 Error reading flow file : "},
        {"netmail/2.msg", our_attach("/x/OTHER.ZIP").bytes(), "  \u25A0 Error reading message : "},
    };
    for (const Case& c : cases) {
        put("holding/PASS.ZIP", "data");
        put(c.rel, c.content);
        RunResult run = maint_as_other_user(
            0, [&] { std::filesystem::permissions(path(c.rel), std::filesystem::perms::none); });
        EXPECT_EQ(names_in("holding"), Lines{"PASS.ZIP"}) << run.out;
        EXPECT_NE(run.out.find(c.shown + path(c.rel)), std::string::npos) << run.out;
        std::filesystem::remove(path(c.rel));
    }
}

}  // namespace
