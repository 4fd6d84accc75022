// Whole runs over the life of requests: which messages the robot takes, how it removes them,
// and that a request stays when the area file holding its changes cannot be written.
#include <gtest/gtest.h>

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

using LifecycleTest = ManagerNode;

// A request that is kept must still be answered once only: the received bit set by the first run
// makes the second one pass it over.
TEST_F(LifecycleTest, WithoutKillRequestsTheRequestIsMarkedAndSkippedNextRun)
{
    config("mgr_kill_requests", "false");
    config("mgr_kill_replies", "false");
    StoredMsgText msg = request({"+FILES"});
    msg.attribute = MSG_ATTR_PRIVATE;
    put_msg("10.msg", msg);
    run();
    ASSERT_TRUE(file_exists(path("netmail/10.msg")));
    StoredMsg kept = read_stored_msg(path("netmail/10.msg"));
    EXPECT_EQ(kept.attribute, MSG_ATTR_PRIVATE | MSG_ATTR_RECEIVED);
    std::string expected = msg.bytes();
    // Byte 186 is the low byte of the attribute word in a stored message. Both bits fit in it, so
    // this is the one byte of the file that may differ.
    expected[186] = static_cast<char>(MSG_ATTR_PRIVATE | MSG_ATTR_RECEIVED);
    EXPECT_EQ(read_file(path("netmail/10.msg")), expected);
    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 1u);
    // Kill/Sent is missing because mgr_kill_replies is off.
    EXPECT_EQ(sent[0].attribute, MSG_ATTR_CRASH | MSG_ATTR_PRIVATE | MSG_ATTR_LOCAL);

    RunResult again = run_again();
    EXPECT_EQ(replies().size(), 1u);
    EXPECT_NE(again.out.find("    0 messages processed\n"), std::string::npos) << again.out;
    EXPECT_EQ(read_file(path("netmail/10.msg")), expected);
}

// A message the robot must pass over, and the name its test is shown by.
struct UntouchedCase {
    const char* name;
    StoredMsgText msg;
};

// Starts from a request out of the downlink with the right password and lets `change` spoil one
// thing, so each case fails for that reason alone. ManagerNode::request is protected and cannot be
// called from here. Lambdas passed in must capture nothing, as the parameter is a plain function
// pointer.
StoredMsgText changed(void (*change)(StoredMsgText*))
{
    StoredMsgText msg;
    msg.subject = DOWNLINK_PW;
    msg.orig_net = 280;
    msg.orig_node = DOWNLINK_NODE;
    msg.dest_net = 280;
    msg.dest_node = 1;
    msg.lines = {"+FILES"};
    change(&msg);
    return msg;
}

// A stored message to the sysop, no request.
std::string other_message_bytes()
{
    return changed([](StoredMsgText* m) { m->to_name = "Sysop"; }).bytes();
}

// Cases are shown by their names.
void PrintTo(const UntouchedCase& c, std::ostream* os)
{
    *os << c.name;
}

// Runs on the ManagerNode setup, once for each case of the list below the test.
class UntouchedTest : public ManagerNode, public testing::WithParamInterface<UntouchedCase> {};

TEST_P(UntouchedTest, MessageIsLeftAsItIs)
{
    const StoredMsgText& msg = GetParam().msg;
    put_msg("10.msg", msg);
    RunResult result = run();
    // The whole file is compared, so not even an attribute bit may change. FILES still listing
    // only 2:280/2 shows that the +FILES line had no effect.
    EXPECT_EQ(read_file(path("netmail/10.msg")), msg.bytes());
    EXPECT_TRUE(replies().empty());
    EXPECT_NE(result.out.find("    0 messages processed\n"), std::string::npos) << result.out;
    EXPECT_TRUE(logged(ALWAYS_MARK, "0 messages processed"));
    EXPECT_EQ(area_file()[0], "FILES: 2:280/2");
}

// Each case breaks one condition for taking a message: the robot's exact name, our address, and a
// received bit that is not yet set.
INSTANTIATE_TEST_SUITE_P(
    Cases, UntouchedTest,
    testing::Values(
        UntouchedCase{"OtherName", changed([](StoredMsgText* m) { m->to_name = "Sysop"; })},
        UntouchedCase{"NameThatBeginsWithTheRobots",
                      changed([](StoredMsgText* m) { m->to_name = "FenMan2"; })},
        UntouchedCase{"NotOurAddress", changed([](StoredMsgText* m) { m->dest_node = 99; })},
        UntouchedCase{"AlreadyReceived",
                      changed([](StoredMsgText* m) { m->attribute = MSG_ATTR_RECEIVED; })}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, RaidInAnyCaseIsTheRobotToo)
{
    StoredMsgText msg = request({"+FILES"});
    msg.to_name = "RAID";
    put_msg("10.msg", msg);
    run();
    EXPECT_EQ(replies().size(), 1u);
    EXPECT_FALSE(file_exists(path("netmail/10.msg")));
}

// fendo.are grows past the file size limit of the run: its new copy cannot be written, as on a
// full disk (the limit holds for root too).
RunResult run_with_file_size_limit(const std::string& dir, int bytes)
{
    // The shell counts the limit in blocks of 512 bytes, so 8192 gives 16. Going past it normally
    // kills the process with SIGXFSZ; the empty trap makes the signal ignored, which exec passes
    // on, so the write fails with an error instead. $0 is the program path given after the script.
    return run_program(
        "/bin/sh",
        {"-c", "ulimit -f " + std::to_string(bytes / 512) + " && trap '' XFSZ && exec \"$0\"",
         FENDO_BINARY},
        dir);
}

TEST_F(LifecycleTest, RequestsStayWhenTheAreaFileCannotBeWritten)
{
    for (int i = 0; i < 30; ++i)
        add_area("MORE" + std::to_string(i));
    put_msg("10.msg", request({"+FILES"}));
    build_databases();
    const std::string areas_before = read_file(path("fendo.are"));
    ASSERT_GT(areas_before.size(), 8192u);

    RunResult failed = run_with_file_size_limit(dir.path(), 8192);
    EXPECT_EQ(failed.exit_code, 5) << failed.out << failed.err;
    EXPECT_EQ(read_file(path("netmail/10.msg")), request({"+FILES"}).bytes());
    EXPECT_EQ(read_file(path("fendo.are")), areas_before);
    EXPECT_TRUE(logged(ERROR_MARK,
                       "ERROR : Unable to write fendo.are (File too large), the "
                       "requests stay for the next run"));
    // No reply says what fendo.are does not hold.
    EXPECT_TRUE(replies().empty());

    run_again();
    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(body(sent[0]), (Lines{"Area FILES    : Now connected"}));
    EXPECT_FALSE(file_exists(path("netmail/10.msg")));
    EXPECT_EQ(area_file()[0], "FILES: 2:280/2 2:280/5");
}

// A netmail directory whose numbers are all taken takes no reply: fendo.are holds the change,
// the reply waits in fendo.mgr with the request kept, the run ends with exit code 6, and once a
// number is free again the next run stores the reply and removes the request.
TEST_F(LifecycleTest, ReplyWaitsWhenNoNumberIsFree)
{
    put_msg("10.msg", request({"+FILES"}));
    put("netmail/other", other_message_bytes());
    for (int n = 2; n <= 32767; ++n) {
        std::string name = std::to_string(n) + ".msg";
        if (n == 10)
            continue;
        ASSERT_EQ(link(path("netmail/other").c_str(), path("netmail/" + name).c_str()), 0);
        requests_.insert(name);
    }
    ASSERT_TRUE(std::filesystem::remove(path("netmail/other")));

    RunResult failed = run(6);
    EXPECT_EQ(read_file(path("netmail/10.msg")), request({"+FILES"}).bytes());
    EXPECT_TRUE(replies().empty());
    EXPECT_TRUE(log_holds(*this,
                          "Unable to store the reply \"Results of Request\" (no message "
                          "number from 2 to 32767 is free)"))
        << failed.out;
    EXPECT_EQ(area_file()[0], "FILES: 2:280/2 2:280/5");

    // While the reply waits, the request it answers is not taken again.
    RunResult waiting = run_again(6);
    EXPECT_TRUE(replies().empty());
    EXPECT_TRUE(logged(ALWAYS_MARK,
                       "The replies kept in fendo.mgr are not stored yet: no request "
                       "is taken this run"))
        << waiting.out;
    EXPECT_FALSE(log_holds(*this, "Already connected"));

    ASSERT_TRUE(std::filesystem::remove(path("netmail/5.msg")));
    requests_.erase("5.msg");
    run_again();
    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(body(sent[0]), (Lines{"Area FILES    : Now connected"}));
    EXPECT_FALSE(file_exists(path("netmail/10.msg")));
    EXPECT_FALSE(file_exists(path("fendo.mgr")));
}

TEST_F(LifecycleTest, LongListArrivesInPartsEachWithItsOwnMsgid)
{
    Lines listed;
    for (int i = 0; i < 160; ++i) {
        // Three digits keep the tags equally long and in order, L000 to L159. Four characters and
        // five spaces fill the nine columns before the colon.
        char tag[16];
        snprintf(tag, sizeof tag, "L%03d", i);
        add_area(tag);
        listed.push_back(std::string("  ") + tag + "     : Files of " + tag);
    }
    put_msg("10.msg", request({"%LIST"}));
    run();
    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 2u);
    // Distinct and not empty: two missing ids would be equal and fail the first check.
    EXPECT_NE(sent[0].msgid(), sent[1].msgid());
    EXPECT_NE(sent[0].msgid(), "");
    Lines first = body(sent[0]);
    Lines second = body(sent[1]);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(first.back(), " Continued next message....");
    EXPECT_EQ(second.front(), " Continued from last message");
    for (const StoredMsg& part : sent)
        EXPECT_EQ(part.subject, "Results of Request");
    // Every area in order across the parts.
    Lines areas_seen;
    // The two leading spaces and the L pick out the areas added here, as no tag from SetUp begins
    // with L. Comparing the full list shows that none is lost, doubled or moved where the text is
    // split.
    for (const Lines& part : {first, second})
        for (const std::string& line : part)
            if (line.starts_with("  L"))
                areas_seen.push_back(line);
    EXPECT_EQ(areas_seen, listed);
}

}  // namespace
