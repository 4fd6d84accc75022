// A whole toss into more areas than the dupe files kept open, each area getting a TIC in turn
// and then another: every dupe file gets both lines, and the run ends with 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dupe/dupe_append.h"
#include "support/run.h"
#include "support/toss_node.h"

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

}  // namespace
