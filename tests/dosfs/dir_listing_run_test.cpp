// Whole runs: a toss into one area reads the area's directory a bounded number of times, on any
// kernel release, and stays right where the directory cannot be watched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/toss_node.h"
#include "support/traced_run.h"

namespace {

constexpr int TICS = 40;

// A node whose inbound holds TICS TICs for the one area, each with a file of its own.
class OneAreaToss : public TossNode {
protected:
    void SetUp() override
    {
        if (!strace_installed())
            GTEST_SKIP() << "strace is not installed";
        add_area(AREA);
        for (int n = 0; n < TICS; ++n) {
            std::string number = std::to_string(1000 + n);
            std::string content = FILE_CONTENT + number + "\n";
            TicText tic;
            tic.file = "F" + number + ".ZIP";
            tic.crc = crc_hex(content);
            put("inbound/" + tic.file, content);
            put_tic(tic, "T" + number + ".TIC");
        }
        build_databases();
    }

    // Runs fendo traced for `calls` with the strace `options`, and checks that every file was
    // placed in the area and entered in its list.
    Trace toss_traced(const std::vector<std::string>& calls,
                      const std::vector<std::string>& options)
    {
        Trace trace = traced({dir.path()}, calls, options);
        EXPECT_EQ(trace.run.exit_code, 0) << trace.run.out << trace.run.err;
        std::vector<std::string> placed = names_in("areas/TESTFILE");
        EXPECT_EQ(placed.size(), static_cast<std::size_t>(TICS + 1)) << trace.run.out;
        std::string list = read_file(path("areas/TESTFILE/FILES.BBS"));
        for (int n = 0; n < TICS; ++n)
            EXPECT_NE(list.find("F" + std::to_string(1000 + n) + ".ZIP"), std::string::npos)
                << list;
        EXPECT_EQ(names_in("inbound"), std::vector<std::string>{});
        return trace;
    }

    // How many times the trace opens the area's directory to read it.
    int area_dir_reads(const Trace& trace) const
    {
        std::string opened = "\"" + path("areas/TESTFILE") + "\", ";
        int reads = 0;
        for (const std::string& line : trace.lines)
            if (line.find(opened) != std::string::npos &&
                line.find("O_DIRECTORY") != std::string::npos)
                ++reads;
        return reads;
    }
};

// The kernel's release cannot be told (as on a kernel whose directory times are shared by
// changes): the listing of the area still answers every lookup after the first.
TEST_F(OneAreaToss, ReadsTheAreaDirectoryOnceWhateverTheKernel)
{
    Trace trace = toss_traced({"openat", "uname"}, {"-e", "inject=uname:error=ENOSYS"});
    EXPECT_LE(area_dir_reads(trace), 2) << "for " << TICS << " TICs";
}

// No directory can be watched (the system has no watch left, or no watching at all for us): every
// lookup reads the directory, and the toss is the same.
class RefusedWatches : public OneAreaToss, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedWatches, EveryLookupReadsTheDirectory)
{
    Trace trace = toss_traced({"openat", "inotify_add_watch", "inotify_init1"},
                              {"-e", std::string("inject=") + GetParam()});
    EXPECT_GE(area_dir_reads(trace), TICS);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedWatches,
                         ::testing::Values("inotify_add_watch:error=ENOSPC",
                                           "inotify_init1:error=EMFILE"));

}  // namespace
