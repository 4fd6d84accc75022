// The toss's record of this version: one write for each TIC that plans every system with its
// TIC name, one emptying per run, the TIC's identity that keeps a later TIC of the same name
// from being taken up as begun, and a resumed toss that serves the planned systems the disk
// shows unserved.
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/forward_node.h"
#include "support/traced_run.h"
#include "tic/toss_progress.h"

namespace {

const Lines DOWNLINKS = {"2:280/3", "2:280/4", "2:280/5"};
const char* const FLOWS[] = {"outbound/01180003.clo", "outbound/01180004.clo",
                             "outbound/01180005.clo"};

class PlannedRecord : public ForwardNode {
protected:
    void SetUp() override
    {
        add_forward_area(AREA, {UPLINK, DOWNLINKS[0], DOWNLINKS[1], DOWNLINKS[2]});
        for (const std::string& d : DOWNLINKS)
            add_downlink(d);
        build_databases();
    }

    // The record's entry, as this version writes it, of the standard TIC in the inbound
    // (whose bytes are `tic_bytes`), placed in the area and listed, planning TK000001.TIC to
    // TK000003.TIC for the three downlinks.
    std::string entry(const std::string& tic_bytes) const
    {
        std::string text = "TOSS " + std::to_string(tic_bytes.size()) + " " + crc_hex(tic_bytes) +
                           " TEST.TIC\nID 1.2.3\nDEST " + path("areas/TESTFILE/TEST.ZIP") +
                           "\nLIST TEST.ZIP     [00] A test file\n";
        for (int i = 0; i < 3; ++i)
            text += "FOR TESTFILE\nTO " + DOWNLINKS[i] + " " + planned(i) + "\n";
        return text + "END\n";
    }
    // The TIC planned for downlink `i`.
    std::string planned(int i) const
    {
        return path("ticout/TK00000" + std::to_string(i + 1) + ".TIC");
    }

    // Empties what a run writes, and puts the standard file and TIC into the inbound.
    void reset() const
    {
        for (const char* d : {"inbound", "areas/TESTFILE", "ticout", "outbound", "dupes"}) {
            std::filesystem::remove_all(path(d));
            std::filesystem::create_directory(path(d));
        }
        std::filesystem::remove(path(PROGRESS_FILE));
        put_file_and_tic();
    }

    // The file as placed, listed and announced by the earlier run.
    void placed_before() const
    {
        put("areas/TESTFILE/TEST.ZIP", FILE_CONTENT);
        put("areas/TESTFILE/FILES.BBS", "TEST.ZIP     [00] A test file\r\n");
    }
};

// The descriptor of the record in a trace (its openat's result), and the calls made on it.
int record_calls(const std::vector<std::string>& lines, const std::string& call)
{
    static const std::regex opened(R"(openat\(.*fendo\.tos.* = (\d+)$)");
    std::string fd = "none";
    int count = 0;
    for (const std::string& line : lines) {
        std::smatch m;
        if (std::regex_search(line, m, opened))
            fd = m[1].str();
        else if (line.find(" " + call + "(" + fd + ",") != std::string::npos)
            ++count;
    }
    return count;
}

TEST_F(PlannedRecord, TakesOneWriteForEachTicAndOneEmptyingForTheRun)
{
    if (!strace_installed())
        GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";
    const int tics = 4;
    for (int i = 0; i < tics; ++i) {
        TicText tic;
        tic.file = "F" + std::to_string(i) + ".ZIP";
        put("inbound/" + tic.file, FILE_CONTENT);
        put_tic(tic, "T" + std::to_string(i) + ".TIC");
    }

    Trace trace = traced({dir.path()}, {"openat", "write", "ftruncate"});

    ASSERT_EQ(trace.run.exit_code, 0) << trace.run.out;
    EXPECT_EQ(names_in("inbound"), Lines{});
    EXPECT_EQ(tic_out_names().size(), 3u * tics);
    EXPECT_EQ(record_calls(trace.lines, "write"), tics);
    EXPECT_EQ(record_calls(trace.lines, "ftruncate"), 1);
    EXPECT_EQ(read_file(path(PROGRESS_FILE)), "");
}

// A run killed right after it wrote the TIC's entry; then, in one case, a TIC of the same name
// but other bytes (another description) takes its place before the next run. That TIC is
// tossed as a new one, with its own description; the same TIC is taken up with the recorded
// one.
TEST_F(PlannedRecord, AStaleEntryIsNotTakenForANewTicOfTheSameName)
{
    if (!strace_installed())
        GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "another TIC of the same name" : "the same TIC");
        reset();
        std::vector<TracedCall> changes =
            changing_calls(TracedRun{dir.path()}, ChangeFilter{.from = PROGRESS_FILE});
        reset();
        std::size_t written = 0;
        while (written < changes.size() &&
               !(changes[written].call == "write" &&
                 changes[written].text.find("TEST.TIC\\n") != std::string::npos))
            ++written;
        ASSERT_LT(written + 1, changes.size()) << "no write of the record's entry";
        ASSERT_NE(run_killed_at({dir.path()}, changes[written + 1]), "");
        ASSERT_NE(read_file(path(PROGRESS_FILE)), "");
        if (replaced) {
            TicText other;
            other.desc = "Another description";
            put_tic(other);
        }

        RunResult rerun = run_fendo({}, dir.path());

        EXPECT_EQ(rerun.exit_code, 0) << rerun.out;
        EXPECT_EQ(names_in("inbound"), Lines{});
        EXPECT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")),
                  std::string("TEST.ZIP     [00] ") +
                      (replaced ? "Another description" : "A test file") + "\r\n");
        for (const char* flow : FLOWS)
            EXPECT_EQ(flow_lines(flow).size(), 2u) << flow;
        EXPECT_EQ(read_file(path(PROGRESS_FILE)), "");
    }
}

// The earlier run had served 2:280/3 (its TIC and flow-file lines are there) and created the
// TIC of 2:280/4 before the kill; the planned name of 2:280/5 was taken meanwhile by another
// program's TIC. The next run serves 2:280/4 under its planned name, 2:280/5 under a new one,
// and 2:280/3 not again.
TEST_F(PlannedRecord, ResumeServesThePlannedSystemsTheDiskShowsUnserved)
{
    placed_before();
    put_tic(TicText{});
    put(PROGRESS_FILE, entry(TicText{}.to_text()));
    const std::string first = path("areas/TESTFILE/TEST.ZIP") + "\n^" + planned(0) + "\n";
    put(FLOWS[0], first);
    put("ticout/TK000001.TIC", "Area TESTFILE\r\nFile TEST.ZIP\r\n");
    put("ticout/TK000002.TIC", "");
    put("ticout/TK000003.TIC", "Area OTHER\r\nFile OTHER.ZIP\r\n");

    RunResult run = run_fendo({}, dir.path());

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(names_in("inbound"), Lines{});
    EXPECT_EQ(read_file(path(FLOWS[0])), first);
    EXPECT_EQ(flow_lines(FLOWS[1]), (Lines{path("areas/TESTFILE/TEST.ZIP"), "^" + planned(1)}));
    EXPECT_NE(read_file(planned(1)).find("\r\nFile TEST.ZIP\r\n"), std::string::npos);
    EXPECT_EQ(read_file(planned(2)), "Area OTHER\r\nFile OTHER.ZIP\r\n");
    Lines last = flow_lines(FLOWS[2]);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0], path("areas/TESTFILE/TEST.ZIP"));
    EXPECT_NE(last[1], "^" + planned(2));
    EXPECT_EQ(tic_out_names().size(), 4u);
    EXPECT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")), "TEST.ZIP     [00] A test file\r\n");
    EXPECT_EQ(read_file(path(PROGRESS_FILE)), "");
}

// A record of an earlier version, its systems noted one by one as they were served: the last
// one noted is served again under its TIC name, those before it are done, the rest served.
TEST_F(PlannedRecord, ARecordOfTheEarlierLayoutIsResumedAsItWas)
{
    placed_before();
    put_tic(TicText{});
    put(PROGRESS_FILE, "TIC TEST.TIC\nID 1.2.3\nDEST " + path("areas/TESTFILE/TEST.ZIP") +
                           "\nLIST TEST.ZIP     [00] A test file\nFOR TESTFILE\nTO 2:280/3 " +
                           planned(0) + "\nFOR TESTFILE\nTO 2:280/4 " + planned(1) + "\n");
    put("ticout/TK000002.TIC", "");

    RunResult run = run_fendo({}, dir.path());

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(flow_lines(FLOWS[0]), Lines{});
    EXPECT_EQ(flow_lines(FLOWS[1]), (Lines{path("areas/TESTFILE/TEST.ZIP"), "^" + planned(1)}));
    EXPECT_EQ(flow_lines(FLOWS[2]).size(), 2u);
    EXPECT_EQ(tic_out_names().size(), 2u);
    EXPECT_EQ(read_file(path(PROGRESS_FILE)), "");
}

// The mailer sent and deleted what a killed run had handed it for every system: the next run
// sees no sign of any service and serves every system again, under its planned name.
TEST_F(PlannedRecord, SystemsWhoseSendsTheMailerRemovedAreServedAgain)
{
    placed_before();
    put_tic(TicText{});
    put(PROGRESS_FILE, entry(TicText{}.to_text()));

    RunResult run = run_fendo({}, dir.path());

    EXPECT_EQ(run.exit_code, 0) << run.out;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(flow_lines(FLOWS[i]), (Lines{path("areas/TESTFILE/TEST.ZIP"), "^" + planned(i)}));
    EXPECT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")), "TEST.ZIP     [00] A test file\r\n");
}

// With file-attach netmail no attach is looked for: the last system whose planned TIC exists
// is served again under its name, the ones before it are done, the rest served.
TEST_F(PlannedRecord, WithNetmailAttachesTheLastSystemWhoseTicExistsIsServedAgain)
{
    config("outbound_type", "2");
    build_databases();
    placed_before();
    put_tic(TicText{});
    put(PROGRESS_FILE, entry(TicText{}.to_text()));
    put("ticout/TK000001.TIC", "Area TESTFILE\r\nFile TEST.ZIP\r\n");
    put("ticout/TK000002.TIC", "");

    RunResult run = run_fendo({}, dir.path());

    EXPECT_EQ(run.exit_code, 0) << run.out;
    std::map<std::string, int> named;  // TIC path -> attach messages naming it
    int files = 0;
    for (const StoredAttach& message : attach_messages()) {
        for (int i = 0; i < 3; ++i)
            named[planned(i)] += message.subject.find(planned(i)) != std::string::npos;
        files += message.subject.find(path("areas/TESTFILE/TEST.ZIP")) != std::string::npos;
    }
    EXPECT_EQ(named,
              (std::map<std::string, int>{{planned(0), 0}, {planned(1), 1}, {planned(2), 1}}))
        << run.out;
    EXPECT_EQ(files, 2);
    EXPECT_NE(read_file(planned(1)).find("\r\nFile TEST.ZIP\r\n"), std::string::npos);
    EXPECT_EQ(read_file(path(PROGRESS_FILE)), "");
}

}  // namespace
