// Whole runs of the robot as a node makes them, run after run: the messages it leaves alone, the
// order it takes requests in, a netmail directory whose numbers reach the top, messages it cannot
// read, reply files that are no regular files, and help asked for many times.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "manager/manager_node.h"
#include "netmail/msg.h"
#include "support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

using RunAfterRunTest = ManagerNode;

// A run that must end on its own within this many seconds.
constexpr int QUICK_RUN_SECONDS = 20;

// Four requests lie in the directory, but only 12.msg is a genuine one. The other three are left
// out for different reasons: the sender's name and address, the tear line, and the PID kludge.
TEST_F(RunAfterRunTest, OwnAndFendoWrittenMessagesAreNeverTakenAsRequests)
{
    // Kept requests show a loop: each answer taken as a request would add a message per run.
    config("mgr_kill_requests", "false");
    // From our own address, signed with the robot's name, to the robot.
    StoredMsgText forged = request({"+FILES", "%LIST"});
    forged.from_name = "FenMan";
    forged.orig_node = 1;
    put_msg("10.msg", forged);
    // From the downlink, but written by Fendo: a reply of a robot there, and a report.
    StoredMsgText fendo_written = request({"+NEWS", "", "--- Fendo V2.0"});
    put_msg("11.msg", fendo_written);
    // Here the mark of Fendo is the PID kludge before the text, where 11.msg has it in the tear
    // line at the end, so both places must be looked at.
    StoredMsgText report = request({"\x01PID: Fendo 1.22", "+NEWS"});
    put_msg("13.msg", report);
    put_msg("12.msg", request({"+FILES"}));

    run();
    run_again();
    run_again();

    // After three runs over the same kept files there is one reply in all. The genuine request was
    // answered in the first run and not again in the second and third.
    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(body(sent[0]), (Lines{"Area FILES    : Now connected"}));
    // Comparing all the bytes also covers the header, so a skipped message may not even get a
    // changed attribute word.
    EXPECT_EQ(read_file(path("netmail/10.msg")), forged.bytes());
    EXPECT_EQ(read_file(path("netmail/11.msg")), fendo_written.bytes());
    EXPECT_EQ(read_file(path("netmail/13.msg")), report.bytes());
    // FILES gained 2:280/5 through 12.msg. NEWS did not, although 11.msg and 13.msg both ask for
    // it.
    EXPECT_EQ(area_file(), (Lines{"FILES: 2:280/2 2:280/5", "NEWS: 2:280/2",
                                  "OLDAREA: 2:280/2 2:280/5", "PRIVATE: 2:280/2"}));
}

TEST_F(RunAfterRunTest, RequestsAreTakenInTheOrderOfTheirNumbers)
{
    // Sorted as text the names would run 10, 100, 2, 9, and sorted by number they run 2, 9, 10,
    // 100. In text order -FILES would come before +FILES and +NEWS before -NEWS, which would turn
    // round both the answers and the final connections.
    put_msg("9.msg", request({"+FILES"}));
    put_msg("10.msg", request({"-FILES"}));
    put_msg("100.msg", request({"+NEWS"}));
    put_msg("2.msg", request({"-NEWS"}));
    run();
    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(body(sent[0]), (Lines{"Area NEWS     : Was not connected"}));
    EXPECT_EQ(body(sent[1]), (Lines{"Area FILES    : Now connected"}));
    EXPECT_EQ(body(sent[2]), (Lines{"Area FILES    : Now removed"}));
    EXPECT_EQ(body(sent[3]), (Lines{"Area NEWS     : Now connected"}));
    // By number FILES is connected and removed again, while NEWS, not connected when 2.msg asks to
    // leave it, ends up connected by 100.msg.
    EXPECT_EQ(area_file(), (Lines{"FILES: 2:280/2", "NEWS: 2:280/2 2:280/5",
                                  "OLDAREA: 2:280/2 2:280/5", "PRIVATE: 2:280/2"}));
}

// A message of the netmail directory that is no request.
StoredMsgText other_message()
{
    // It is addressed to Sysop and not to the robot, so it only takes up a number in the
    // directory.
    StoredMsgText msg;
    msg.to_name = "Sysop";
    msg.subject = "hello";
    msg.orig_net = 280;
    msg.orig_node = 2;
    msg.dest_net = 280;
    msg.dest_node = 1;
    msg.lines = {"Hello"};
    return msg;
}

TEST_F(RunAfterRunTest, RepliesTakeTheFreeNumbersBelowATakenTop)
{
    // With 32767 in use there is no number after the largest, so a reply has to go into a gap
    // further down.
    put_msg("32767.msg", other_message());
    put_msg("10.msg", request({"+FILES"}));
    run();
    ASSERT_TRUE(file_exists(path("netmail/2.msg")));
    EXPECT_EQ(body(read_stored_msg(path("netmail/2.msg"))),
              (Lines{"Area FILES    : Now connected"}));
    // Without mgr_kill_requests set to false, an answered request is deleted.
    EXPECT_FALSE(file_exists(path("netmail/10.msg")));

    // The first reply still holds 2.msg and this request holds 4.msg, so the lowest free number
    // for the next reply is 3.
    put_msg("4.msg", request({"+NEWS"}));
    run_again();
    ASSERT_TRUE(file_exists(path("netmail/3.msg")));
    EXPECT_EQ(body(read_stored_msg(path("netmail/3.msg"))),
              (Lines{"Area NEWS     : Now connected"}));
    EXPECT_EQ(replies().size(), 2u);
}

TEST_F(RunAfterRunTest, UnreadableMessagesAreNamedSkippedAndTheOthersAnswered)
{
    // An empty file and one of 100 bytes are both shorter than the 190-byte header of a stored
    // message. They stand on either side of 10.msg, so a run that stopped at the first bad file
    // would answer nothing.
    put("netmail/9.msg", "");
    put("netmail/11.msg", std::string(100, 'x'));
    // The two files are written as raw bytes and not through put_msg, so their names are entered
    // here by hand.
    requests_.insert({"9.msg", "11.msg"});
    put_msg("10.msg", request({"+FILES"}));
    put_msg("12.msg", request({"+NEWS"}));
    // The run is expected to end with exit code 6, the same code the log line checked at the end
    // names.
    RunResult result = run(6);

    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 2u) << result.out;
    EXPECT_EQ(body(sent[0]), (Lines{"Area FILES    : Now connected"}));
    EXPECT_EQ(body(sent[1]), (Lines{"Area NEWS     : Now connected"}));
    // Each unreadable file must be named with its full path both on the screen and in the log, and
    // must stay where it is.
    for (const char* name : {"9.msg", "11.msg"}) {
        std::string shown = path(std::string("netmail/") + name);
        EXPECT_NE(result.out.find(shown), std::string::npos) << result.out;
        EXPECT_TRUE(log_holds(*this, shown)) << name;
        EXPECT_TRUE(file_exists(shown));
    }
    EXPECT_FALSE(file_exists(path("netmail/10.msg")));
    EXPECT_FALSE(file_exists(path("netmail/12.msg")));
    EXPECT_TRUE(log_holds(*this, "Fendo ended with exit code 6")) << result.out;
}

TEST_F(RunAfterRunTest, DamagedRecordOfAnEarlierRunIsDeletedAndTheRequestsAnswered)
{
    // The record breaks off in its REPLY line, with no end of line after it.
    put("fendo.mgr", "FENDO REQUESTS 1\nREPLY 999 cut");
    put_msg("10.msg", request({"+FILES"}));
    // The damage shows in the exit code 6, yet it does not keep the requests of this run from
    // being answered.
    RunResult result = run(6);
    EXPECT_NE(result.out.find("fendo.mgr is damaged and was deleted"), std::string::npos)
        << result.out;
    EXPECT_FALSE(file_exists(path("fendo.mgr")));
    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(body(sent[0]), (Lines{"Area FILES    : Now connected"}));
}

// make puts something that is not a regular file at the given path. It is a plain function
// pointer, so the lambdas used for it cannot capture anything.
struct ReplyFileCase {
    const char* name;
    void (*make)(const std::string& path);
};

// Cases are shown by their names.
void PrintTo(const ReplyFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplyFileTest : public ManagerNode, public testing::WithParamInterface<ReplyFileCase> {};

TEST_P(ReplyFileTest, IsReportedLikeAMissingOneAndNeverRead)
{
    const std::string help = path("HELP.TXT");
    GetParam().make(help);
    config("help_reply_file", toml_str(help));
    put_msg("10.msg", request({"%HELP", "+FILES"}));
    build_databases();
    // The program is started directly to set the time limit: opening a fifo without a writer can
    // block for ever, and reading /dev/zero never reaches an end.
    RunResult result = run_program(FENDO_BINARY, {}, dir.path(), "", QUICK_RUN_SECONDS);
    // A help file that cannot be used is only reported; the run itself still counts as a success.
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Unable to open file : " + help), std::string::npos) << result.out;
    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].subject, "Help");
    // The help message is sent all the same, with no text in it, and the +FILES after %HELP is
    // still carried out.
    EXPECT_EQ(body(sent[0]), Lines{});
    EXPECT_EQ(body(sent[1]), (Lines{"Area FILES    : Now connected"}));
}

// Each case hurts a careless reader in its own way: a directory exists but has no text to read, a
// fifo can block on opening, and the link leads to a device that delivers zero bytes without end.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyFileTest,
    testing::Values(
        ReplyFileCase{"Directory",
                      [](const std::string& p) { std::filesystem::create_directory(p); }},
        ReplyFileCase{"Fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        ReplyFileCase{"LinkToDevZero",
                      [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunAfterRunTest, ManyHelpLinesGiveOneHelpMessage)
{
    // The +FILES at the end shows that the lines after the repeated %HELP are still worked
    // through.
    Lines lines(300, "%HELP");
    lines.push_back("+FILES");
    put_msg("10.msg", request(lines));
    run();
    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].subject, "Help");
    EXPECT_EQ(body(sent[0]), (Lines{"Help for Smith"}));
    EXPECT_EQ(sent[1].subject, "Results of Request");
    EXPECT_EQ(body(sent[1]), (Lines{"Area FILES    : Now connected"}));
}

TEST_F(RunAfterRunTest, StoredMessagesAreReadableByOwnerAndGroupOnly)
{
    put_msg("10.msg", request({"%HELP"}));
    run();
    std::vector<std::string> names = names_in("netmail");
    ASSERT_EQ(names.size(), 2u);
    for (const std::string& name : names) {
        struct stat st;
        ASSERT_EQ(stat(path("netmail/" + name).c_str(), &st), 0);
        // st_mode also holds the file type, so the mask 0777 keeps just the permission bits. 0640
        // lets the owner read and write, the group read, and others do nothing.
        EXPECT_EQ(st.st_mode & 0777, 0640u) << name;
    }
}

}  // namespace
