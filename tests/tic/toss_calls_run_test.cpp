// The system calls of a whole toss of several TICs into one area, traced with the path of every
// descriptor: a TIC is read without a read of nothing after it, the dupe file is opened once
// for all its appends, and FILES.BBS is opened without a stat before and its end read only
// where another program may have written it (its first append of the run).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/run.h"
#include "support/toss_node.h"
#include "support/traced_run.h"

namespace {

constexpr int TICS = 4;

class TossCalls : public TossNode {
protected:
    // Puts TICS TICs of AREA with their files into the inbound, builds the databases, gives
    // the area a list whose last line has no line end, and traces a toss of them.
    std::vector<std::string> traced_toss()
    {
        add_area(AREA);
        for (int n = 0; n < TICS; ++n) {
            std::string name = "F" + std::to_string(n) + ".ZIP";
            std::string content = "file " + std::to_string(n) + " " + std::string(n * 7, 'x');
            put("inbound/" + name, content);
            TicText tic;
            tic.file = name;
            tic.crc = crc_hex(content);
            put_tic(tic, "T" + std::to_string(n) + ".TIC");
        }
        build_databases();
        put("areas/TESTFILE/FILES.BBS", "OLD.ZIP An older file");
        Trace trace =
            traced({dir.path()}, {"openat", "read", "pread64", "newfstatat", "close"}, {"-y"});
        EXPECT_EQ(trace.run.exit_code, 0) << trace.run.out;
        return trace.lines;
    }

    // The lines of `trace` that match `pattern`.
    static std::vector<std::string> matching(const std::vector<std::string>& trace,
                                             const std::string& pattern)
    {
        std::regex form(pattern);
        std::vector<std::string> found;
        for (const std::string& line : trace)
            if (std::regex_search(line, form))
                found.push_back(line);
        return found;
    }
};

// Shows the lines of a trace, one a line, for a failure message.
std::string shown(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST_F(TossCalls, ReadEachFileOnlyAsFarAsItMust)
{
    if (!strace_installed())
        GTEST_SKIP() << "strace is not installed";
    std::vector<std::string> trace = traced_toss();
    ASSERT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")).find("OLD.ZIP An older file\r\nF0.ZIP"),
              0u)
        << read_file(path("areas/TESTFILE/FILES.BBS"));
    for (int n = 0; n < TICS; ++n)
        EXPECT_TRUE(file_exists(path("areas/TESTFILE/F" + std::to_string(n) + ".ZIP"))) << n;

    std::vector<std::string> tic_reads = matching(trace, R"(read\(\d+<[^>]*/inbound/T\d\.TIC>)");
    EXPECT_GE(tic_reads.size(), static_cast<size_t>(TICS)) << shown(tic_reads);
    EXPECT_TRUE(matching(tic_reads, R"(= 0$)").empty()) << shown(tic_reads);

    std::vector<std::string> dupe_opens = matching(trace, R"(openat\(.*dupes/TESTFILE\.DUP")");
    EXPECT_EQ(dupe_opens.size(), 1u) << shown(dupe_opens);

    EXPECT_TRUE(matching(trace, R"(newfstatat\(AT_FDCWD[^,]*, "[^"]*/FILES\.BBS")").empty())
        << shown(matching(trace, "FILES.BBS"));
    std::vector<std::string> tail_reads = matching(trace, R"(pread64\(\d+<[^>]*/FILES\.BBS>)");
    EXPECT_EQ(tail_reads.size(), 1u) << shown(tail_reads);
}

}  // namespace
