// Whole tosses and the dupe files they keep open: into more areas than are kept open, each
// area getting a TIC in turn and then another, every dupe file gets both lines; a close of a
// dupe file that fails at the end of the run is reported and ends the run with code 4.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dupe/dupe_append.h"
#include "support/run.h"
#include "support/toss_node.h"
#include "support/traced_run.h"

namespace {

class DupeFilesKeptOpen : public TossNode {};

TEST_F(DupeFilesKeptOpen, MoreAreasThanKeptOpenAllGetTheirLines)
{
    const int areas = static_cast<int>(DUPE_FILES_KEPT_OPEN) + 6;
    auto tag = [](int a) {
        char text[16];
        snprintf(text, sizeof text, "AREA%03d", a);
        return std::string(text);
    };
    for (int a = 0; a < areas; ++a)
        add_area(tag(a));
    // The TICs are tossed in name order: every area once, then every area again.
    for (int round = 0; round < 2; ++round)
        for (int a = 0; a < areas; ++a) {
            std::string n = std::to_string(round * 1000 + a);
            std::string content = "file " + n;
            put("inbound/F" + n + ".ZIP", content);
            TicText tic;
            tic.area = tag(a);
            tic.file = "F" + n + ".ZIP";
            tic.crc = crc_hex(content);
            char name[32];
            snprintf(name, sizeof name, "T%d%03d.TIC", round, a);
            put_tic(tic, name);
        }
    RunResult run = toss();
    ASSERT_EQ(run.exit_code, 0) << run.out;
    for (int a = 0; a < areas; ++a) {
        std::vector<std::string> lines =
            split_lines(read_file(path("dupes/" + tag(a) + ".DUP")), "\r\n");
        ASSERT_EQ(lines.size(), 2u) << tag(a);
        EXPECT_EQ(lines[0].substr(0, lines[0].find(' ')), "F" + std::to_string(a) + ".ZIP");
        EXPECT_EQ(lines[1].substr(0, lines[1].find(' ')), "F" + std::to_string(1000 + a) + ".ZIP");
    }
}

TEST_F(DupeFilesKeptOpen, FailedCloseAtTheEndIsReported)
{
    if (!strace_installed())
        GTEST_SKIP() << "strace is not installed";
    add_area(AREA);
    put_file_and_tic();
    build_databases();
    // Which close of the run is that of the dupe file.
    Trace trace = traced({dir.path()}, {"close"}, {"-y"});
    ASSERT_EQ(trace.run.exit_code, 0) << trace.run.out;
    int nth = 0;
    int dupe_close = 0;
    for (const std::string& line : trace.lines)
        if (line.find(" close(") != std::string::npos) {
            ++nth;
            if (line.find("TESTFILE.DUP>") != std::string::npos)
                dupe_close = nth;
        }
    ASSERT_GT(dupe_close, 0) << "the dupe file was never closed";

    // The same toss again, on a fresh node, with that close failing.
    TossNodeDir again;
    again.add_area(AREA);
    again.put_file_and_tic();
    again.build_databases();
    RunResult run = run_failing_at({again.dir.path()}, {"close", dupe_close}, "EIO");
    EXPECT_EQ(run.exit_code, 4) << run.out;
    const std::string line = "Unable to write the dupe file " + again.path("dupes/TESTFILE.DUP") +
                             " (Input/output error)";
    EXPECT_TRUE(again.logged('*', "ERROR : " + line)) << read_file(again.path("fendo.log"));
    // The screen wraps the long line; its start is enough.
    EXPECT_NE(run.out.find(" Error : Unable to write the dupe file "), std::string::npos)
        << run.out;
    EXPECT_TRUE(file_exists(again.path("areas/TESTFILE/TEST.ZIP"))) << "the file was not tossed";
}

}  // namespace
