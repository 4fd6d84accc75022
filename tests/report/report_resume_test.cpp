// Report texts that a killed run left in the node directory: the next run sends what waits
// exactly once, whatever step of sending the kill came at, before it tosses anything.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "report/report_file.h"
#include "support/report_packets.h"
#include "support/toss_node.h"
#include "tic/toss_progress.h"

namespace {

using Names = std::vector<std::string>;

// One file's entry as the test template writes it, as a record of a report text.
std::string entry_record(const std::string& tag, long long total, const std::string& text)
{
    return "ENTRY " + tag + " " + std::to_string(total) + " " + std::to_string(text.size()) + "\n" +
           text;
}

const std::string FIRST = "New files at our node\nOLD.ZIP      7 An old file (TESTFILE)\n";

class ReportResume : public TossNode {
protected:
    void SetUp() override
    {
        add_area(AREA);
        put("report.tpl", REPORT_TEMPLATE);
        add_report(report_def(*this));
        build_databases();
    }

    // The report texts of every message in the inbound's packets.
    Names texts() const
    {
        Names found;
        for (const PackedMsg& msg : inbound_messages(*this))
            found.push_back(report_text(msg));
        return found;
    }

    // A temporary packet as a run leaves it complete in the inbound, holding one message.
    std::string put_temporary_packet() const
    {
        std::string temp = path("inbound/fendo-packet.~Ab12Cd");
        // The bytes do not matter to the run: it only looks at whether the file is there.
        put("inbound/fendo-packet.~Ab12Cd", "a whole packet");
        return temp;
    }
};

struct PacketState {
    const char* name;
    bool temp_left;  // the temporary packet is still there
    bool linked;     // ... and has its name as a second link
    bool resent;     // the next run sends the messages
    bool undone;     // the killed run had undone the PACKET record (UNSENT)
};

void PrintTo(const PacketState& c, std::ostream* os)
{
    *os << c.name;
}

class PacketKilled : public ReportResume, public testing::WithParamInterface<PacketState> {};

// The run was killed after the text got the PACKET record: before the packet was named, between
// its link and the removal of its temporary name, or after that; or after the packet could not
// be named and the record was undone, its temporary packet removed.
TEST_P(PacketKilled, IsSentOnceByTheNextRun)
{
    const PacketState& c = GetParam();
    std::string temp = path("inbound/fendo-packet.~Ab12Cd");
    if (c.temp_left)
        put_temporary_packet();
    if (c.linked) {
        ASSERT_EQ(link(temp.c_str(), path("inbound/1f0a0b0c.PKT").c_str()), 0);
    }
    put(report_file_path(0),
        entry_record("1.a.1", 7, FIRST) + "PACKET " + temp + "\n" + (c.undone ? "UNSENT\n" : ""));

    RunResult run = run_fendo({}, dir.path());

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_FALSE(file_exists(temp));
    Names packets = inbound_packets(*this);
    if (c.resent) {
        EXPECT_EQ(texts(), Names{FIRST + "Total: 7 bytes\n"});
        EXPECT_EQ(packets.size(), 1u);
    } else {
        EXPECT_EQ(packets, c.linked ? Names{"1f0a0b0c.PKT"} : Names{});
    }
    // What is kept is the identity of the last file, for a toss resumed after it.
    EXPECT_EQ(read_file(path(report_file_path(0))), "SENT 1.a.1 0 -\n");
}

INSTANTIATE_TEST_SUITE_P(Steps, PacketKilled,
                         testing::Values(PacketState{"BeforeTheName", true, false, true, false},
                                         PacketState{"BetweenLinkAndRemoval", true, true, false,
                                                     false},
                                         PacketState{"AfterTheName", false, false, false, false},
                                         PacketState{"Undone", false, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A report whose last message went out split off: what its text keeps of it.
struct SplitState {
    const char* name;
    bool sent;  // the text holds the SENT line; otherwise the split message and its PACKET record
};

void PrintTo(const SplitState& c, std::ostream* os)
{
    *os << c.name;
}

class SplitSent : public ReportResume, public testing::WithParamInterface<SplitState> {};

// The next run's message is the continuation of the split one: it begins with the continuation
// section, and its trailer counts the files of the message before it too.
TEST_P(SplitSent, NextRunGoesOnWithTheContinuationAndTheRunningTotal)
{
    put("report.tpl",
        "\\header\nNew files at our node\n\\continuation\nMore new files\n"
        "\\file\n%12NAME% %FILE_SIZE% %DESC% (%AREA%)\n\\break\nTo be continued\n"
        "\\trailer\nTotal: %TOTAL_SIZE% bytes\n");
    if (GetParam().sent) {
        put(report_file_path(0), "SENT 1.a.1 500 C\n");
    } else {
        // Killed after the packet of the split message was named: its temporary name is gone.
        std::string temp = path("inbound/fendo-packet.~Ab12Cd");
        put(report_file_path(0),
            entry_record("1.a.1", 500, "New files at our node\nOLD.ZIP    500 Old (TESTFILE)\n") +
                "BREAK 16\nTo be continued\nPACKET " + temp + "\n");
    }
    put_file_and_tic();

    RunResult run = run_fendo({}, dir.path());

    EXPECT_EQ(run.exit_code, 0) << run.out;
    std::size_t size = std::string(FILE_CONTENT).size();
    EXPECT_EQ(texts(),
              Names{"More new files\nTEST.ZIP     " + std::to_string(size) +
                    " A test file (TESTFILE)\nTotal: " + std::to_string(500 + size) + " bytes\n"});
}

INSTANTIATE_TEST_SUITE_P(Kept, SplitSent,
                         testing::Values(SplitState{"SentLine", true},
                                         SplitState{"NamedPacketOfTheSplitMessage", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportResume, TextOfAKilledRunIsSentBeforeTheTossAndACutRecordIsDropped)
{
    // The last record lacks only the last byte of its entry.
    std::string cut = entry_record("1.a.2", 16, "NEW.ZIP      9 A new file (TESTFILE)\n");
    cut.pop_back();
    put(report_file_path(0), entry_record("1.a.1", 7, FIRST) + cut);
    put_file_and_tic();

    RunResult run = run_fendo({}, dir.path());

    EXPECT_EQ(run.exit_code, 0) << run.out;
    std::string size = std::to_string(std::string(FILE_CONTENT).size());
    // The killed run's message goes out first, in a packet of its own, then this run's.
    EXPECT_EQ(texts(), (Names{FIRST + "Total: 7 bytes\n",
                              "New files at our node\nTEST.ZIP     " + size +
                                  " A test file (TESTFILE)\nTotal: " + size + " bytes\n"}));
    EXPECT_EQ(inbound_packets(*this).size(), 2u);
}

// The toss was cut after it had entered its file in the report and before it served a
// system: the resumed toss does not enter it again.
TEST_F(ReportResume, ResumedTossDoesNotEnterItsFileTwice)
{
    put_file_and_tic();
    std::string size = std::to_string(std::string(FILE_CONTENT).size());
    std::string entry = "New files at our node\nTEST.ZIP     " + size + " A test file (TESTFILE)\n";
    put(report_file_path(0), entry_record("6790.1.2.3", 25, entry));
    put(PROGRESS_FILE, "TIC TEST.TIC\nID 6790.1.2.3\nDEST " + path("areas/TESTFILE") +
                           "\\TEST.ZIP\nLIST TEST.ZIP     [00] A test file\n");

    RunResult run = run_fendo({}, dir.path());

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(names_in("inbound").size(), 1u);
    EXPECT_EQ(texts(), Names{entry + "Total: 25 bytes\n"});
    EXPECT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")), "TEST.ZIP     [00] A test file\r\n");

    // A toss of an earlier version names no identity: its file is entered (those versions
    // kept no text to resume, and none names an identity either).
    std::filesystem::remove(path(report_file_path(0)));
    put_file_and_tic();
    put(PROGRESS_FILE, "TIC TEST.TIC\nDEST " + path("areas/TESTFILE") +
                           "\\TEST.ZIP\nLIST TEST.ZIP     [00] A test file\n");
    RunResult old = run_fendo({}, dir.path());
    EXPECT_EQ(old.exit_code, 0) << old.out;
    EXPECT_EQ(texts().size(), 2u);
}

// The same, cut after the message with the file's entry had gone out: nothing is sent again.
TEST_F(ReportResume, ResumedTossWhoseEntryWentOutIsNotAnnouncedAgain)
{
    put_file_and_tic();
    put(report_file_path(0), "SENT 6790.1.2.3 0 -\n");
    put(PROGRESS_FILE, "TIC TEST.TIC\nID 6790.1.2.3\nDEST " + path("areas/TESTFILE") +
                           "\\TEST.ZIP\nLIST TEST.ZIP     [00] A test file\n");

    RunResult run = run_fendo({}, dir.path());

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")), "TEST.ZIP     [00] A test file\r\n");
    EXPECT_EQ(names_in("inbound"), Names{});
    EXPECT_EQ(read_file(path(report_file_path(0))), "SENT 6790.1.2.3 0 -\n");
}

}  // namespace

namespace {

TEST_F(ReportResume, TemporaryFileOfACutReplacementIsDeleted)
{
    put(report_file_path(0), "SENT 1.a.1 0 -\n");
    put(report_file_path(0) + ".~Xy12Zq", "SENT 1.a");
    RunResult run = run_fendo({}, dir.path());
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_FALSE(file_exists(path(report_file_path(0) + ".~Xy12Zq")));
    EXPECT_EQ(read_file(path(report_file_path(0))), "SENT 1.a.1 0 -\n");
}

}  // namespace
