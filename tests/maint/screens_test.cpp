// The screens of a whole maintenance run: one for each phase, with their texts; no log.
#include <gtest/gtest.h>

#include <string>

#include "maint_node.h"

namespace {

using MaintScreens = MaintNode;

// The separator of the heading window: 80 horizontal lines (C4h) as UTF-8.
std::string rule()
{
    // The line character takes three bytes in UTF-8, so the string is built by appending: 80
    // characters make 240 bytes.
    std::string line;
    for (int i = 0; i < 80; ++i)
        line += "\u2500";
    return line;
}

TEST_F(MaintScreens, EachPhaseHasItsScreenAndNoLogIsWritten)
{
    config("outbound_type", "2");
    add_area(AREA);
    // TESTFILE keeps its dupe file, whose one entry is a day old and not dropped; GONE is not an
    // area of the node, so its whole file goes.
    put_dupes("TESTFILE.DUP", {DAY});
    put_dupes("GONE.DUP", {DAY});
    put("holding/PASS.ZIP", "data");
    // Both TICs name OTHER.ZIP, so nothing holds PASS.ZIP back. The attach in 2.msg keeps
    // TK000001.TIC, while TK000002.TIC has none and is deleted: one attach found, one TIC deleted.
    put_outgoing_tic("TK000001.TIC", "OTHER.ZIP");
    put_msg("2.msg", our_attach(path("ticout/TK000001.TIC")));
    put_outgoing_tic("TK000002.TIC", "OTHER.ZIP");

    RunResult run = maint();
    const Lines expected = {
        "Fendo v1.22 - FidoNet file echo processor - 1992-95",
        "Packing DUPE files",
        "",
        rule(),
        "  \u25A0 Deleting out of date dupe file for area GONE",
        "  \u25A0 Processing area TESTFILE, (age), (number), (writing) -  Done!",
        "    0 entries dropped, 1 kept",
        "Fendo v1.22 - FidoNet file echo processor - 1992-95",
        "Deleting sent files in passthru areas",
        "",
        rule(),
        "",
        "  \u25A0 Checking outbound holding area for unwanted files",
        "  \u25A0 Deleting file : PASS.ZIP",
        "Fendo v1.22 - FidoNet file echo processor - 1992-95",
        "Deleting sent TIC files",
        "",
        rule(),
        "",
        "Found 1 TIC attaches",
        "Deleted 1 TICs",
        "",
        "",
        "  \u25A0 Deleted 1 file of the holding directory and 1 sent TIC",
    };
    // The whole transcript is compared, so an extra, missing or moved line fails, blank lines
    // included.
    EXPECT_EQ(transcript_lines(run.out), expected) << run.out;
    EXPECT_EQ(tic_out_names(), Lines{"TK000001.TIC"});
    EXPECT_FALSE(file_exists(path("fendo.log")));
}

}  // namespace
