// Runs killed at each call that writes netmail, fendo.nod or fendo.are, then a run to the end:
// every request is answered exactly once, every forwarded file has its attach, and no message is
// left empty, cut or under a name no tosser takes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "manager/killed_run.h"
#include "manager/manager_node.h"
#include "netmail/msg.h"
#include "support/forward_node.h"
#include "support/temp_dir.h"
#include "support/traced_run.h"

namespace {

using Lines = std::vector<std::string>;

// A trial whose checks fail is reported; after this many the trials stop.
constexpr int FAILED_TRIALS_SHOWN = 3;

// The text of every message of the netmail directory, "subject: line | line", sorted.
Lines message_texts(const std::vector<StoredMsg>& msgs)
{
    Lines texts;
    for (const StoredMsg& msg : msgs) {
        std::string text = msg.subject + ":";
        for (const std::string& line : body(msg))
            text += " " + line;
        texts.push_back(text);
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Runs fendo to the end in the node directory `dir` after a killed run and returns, as lines,
// what every such run must not show: an exit code but 0, a message left incomplete in netmail.
std::string rerun_failures(const std::string& dir)
{
    std::string failures;
    RunResult rerun = run_fendo({}, dir);
    if (rerun.exit_code != 0)
        failures +=
            "run after the kill ended with " + std::to_string(rerun.exit_code) + "\n" + rerun.out;
    for (const std::string& bad : incomplete_messages(dir + "/netmail"))
        failures += "left in netmail: " + bad + "\n";
    return failures;
}

// `failures` headed by the call the kill came at, or "" when there are none.
std::string failures_at(const std::string& killed_at, const std::string& failures)
{
    return failures.empty() ? "" : "killed at " + killed_at.substr(0, 160) + ":\n" + failures;
}

// Kills a run of the node in `dir` at each of `calls`, each from the node as `before` holds
// it, and checks the run after it with `check` (the failures as lines, "" when none), until
// FAILED_TRIALS_SHOWN trials failed. Returns the number of trials.
int trials_killed_at_each(const std::string& dir, const std::vector<TracedCall>& calls,
                          const NodeSnapshot& before,
                          const std::function<std::string(const std::string&)>& check)
{
    int trials = 0;
    int failed = 0;
    for (const TracedCall& call : calls) {
        if (failed >= FAILED_TRIALS_SHOWN)
            break;
        before.restore();
        std::string killed_at = run_killed_at({.dir = dir}, call);
        EXPECT_NE(killed_at, "") << "strace did not kill fendo at " << call.text;
        ++trials;
        std::string failures = check(killed_at);
        EXPECT_EQ(failures, "");
        if (!failures.empty())
            ++failed;
    }
    return trials;
}

// The first of `calls` whose name begins with `name` and whose line names the file `file`, or
// the end of `calls`.
std::vector<TracedCall>::const_iterator call_on(const std::vector<TracedCall>& calls,
                                                const std::string& name, const std::string& file)
{
    return std::find_if(calls.begin(), calls.end(), [&](const TracedCall& call) {
        return call.call.starts_with(name) && call.text.find(file + "\"") != std::string::npos;
    });
}

class KilledManagerTest : public ManagerNode {
protected:
    void SetUp() override
    {
        ManagerNode::SetUp();
        if (!strace_installed())
            GTEST_SKIP() << "strace is not installed";
        put_msg("9.msg", request({"+FILES", "%HELP"}));
        put_msg("10.msg", request({"+NEWS"}));
        put_msg("11.msg", request({"-OLDAREA", "%PAUSE"}));
        build_databases();
        nodes_built = read_file(path("fendo.nod"));
        nodes_paused = nodes_built;
        nodes_paused[paused_byte_at(nodes_built, DOWNLINK_NODE)] = '\x01';
    }

    // What a run that was never cut leaves: the replies, the area file and the node file (the
    // downlink paused).
    const Lines expected_replies = {
        "Help: Help for Smith", "Results of Request: Area FILES    : Now connected",
        "Results of Request: Area NEWS     : Now connected",
        "Results of Request: Area OLDAREA  : Now removed Your files are paused"};
    const Lines expected_areas = {"FILES: 2:280/2 2:280/5", "NEWS: 2:280/2 2:280/5",
                                  "OLDAREA: 2:280/2", "PRIVATE: 2:280/2"};
    std::string nodes_built;
    std::string nodes_paused;

    // The failures after the killed run and a run to the end, as lines ("" when none).
    std::string check_after(const std::string& killed_at)
    {
        std::string failures = rerun_failures(dir.path());
        Lines texts = message_texts(read_stored_msgs(path("netmail")));
        if (texts != expected_replies) {
            failures += "messages:\n";
            for (const std::string& text : texts)
                failures += "  " + text + "\n";
        }
        if (area_file() != expected_areas)
            failures += "fendo.are lacks a change or holds one twice\n";
        if (read_file(path("fendo.nod")) != nodes_paused)
            failures += "fendo.nod is not the built one with the downlink paused\n";
        for (const std::string& name : names_in("."))
            if (name.starts_with("fendo.mgr"))
                failures += "left in the node directory: " + name + "\n";
        return failures_at(killed_at, failures);
    }
};

TEST_F(KilledManagerTest, AtEachWriteEveryRequestIsAnsweredOnce)
{
    NodeSnapshot before(dir.path());
    // The first message the robot reads is where its writes begin.
    std::vector<TracedCall> calls = changing_calls({.dir = dir.path()}, {.from = "fendo.log"});
    ASSERT_EQ(message_texts(read_stored_msgs(path("netmail"))), expected_replies);
    int trials = trials_killed_at_each(dir.path(), calls, before,
                                       [&](const std::string& at) { return check_after(at); });
    EXPECT_GT(trials, 10);
    std::cout << "[ killed   ] " << trials << " runs killed at a call that changes a file\n";
}

TEST_F(KilledManagerTest, BetweenTheRepliesAndTheSaveOfTheAreaFileTheRequestsKeepOneReply)
{
    NodeSnapshot before(dir.path());
    std::vector<TracedCall> calls = changing_calls({.dir = dir.path()}, {.from = "fendo.log"});
    auto save = call_on(calls, "rename", "fendo.are");
    ASSERT_NE(save, calls.end()) << "no run renamed a new fendo.are into place";
    before.restore();
    std::string killed_at = run_killed_at({.dir = dir.path()}, *save);
    ASSERT_NE(killed_at, "");
    EXPECT_EQ(check_after(killed_at), "");
}

// The robot's write of its record, of fendo.nod or of fendo.are fails, while the save at the end
// of the run would succeed: the requests' area changes stay out of fendo.are, since no reply
// tells of them, and the next run answers each request once. fendo.nod, written before
// fendo.are, holds the pause when only fendo.are failed; answered again, it stays paused.
TEST_F(KilledManagerTest, ChangesOfRequestsWhoseSaveFailedAreNotSavedLater)
{
    NodeSnapshot before(dir.path());
    const std::string areas_before = read_file(path("fendo.are"));
    std::vector<TracedCall> calls = changing_calls({.dir = dir.path()}, {.from = "fendo.log"});
    struct FailedWrite {
        const char* file;
        int exit_code;
        const std::string& nodes;  // fendo.nod after the failed run
    };
    for (FailedWrite write :
         {FailedWrite{"fendo.mgr", 6, nodes_built}, FailedWrite{"fendo.nod", 5, nodes_built},
          FailedWrite{"fendo.are", 5, nodes_paused}}) {
        SCOPED_TRACE(write.file);
        auto rename = call_on(calls, "rename", write.file);
        ASSERT_NE(rename, calls.end()) << "no run renamed a new " << write.file << " into place";
        before.restore();
        RunResult failed = run_failing_at({.dir = dir.path()}, *rename, "EIO");
        EXPECT_EQ(failed.exit_code, write.exit_code) << failed.out << failed.err;
        EXPECT_TRUE(read_file(path("fendo.are")) == areas_before) << "fendo.are was changed";
        EXPECT_TRUE(read_file(path("fendo.nod")) == write.nodes);
        EXPECT_EQ(read_stored_msgs(path("netmail")).size(), 3u) << "a reply was stored";
        EXPECT_FALSE(file_exists(path("fendo.mgr")));
        EXPECT_EQ(check_after(std::string("the failed write of ") + write.file), "");
    }
}

// The requests are gone but the record of the step is not: a message that a tosser stores
// under a request's number before the next run is not taken for the request.
TEST_F(KilledManagerTest, AMessageUnderARemovedRequestsNumberIsKept)
{
    NodeSnapshot before(dir.path());
    std::vector<TracedCall> calls = changing_calls({.dir = dir.path()}, {.from = "fendo.log"});
    auto end = call_on(calls, "unlink", "fendo.mgr");
    ASSERT_NE(end, calls.end()) << "no run deleted fendo.mgr";
    before.restore();
    // A link keeps the request's file alive, so that the new message gets another one; it is as
    // long as the request, so that only the file tells them apart.
    ASSERT_EQ(link(path("netmail/10.msg").c_str(), path("request.lnk").c_str()), 0);
    ASSERT_NE(run_killed_at({.dir = dir.path()}, *end), "");
    ASSERT_FALSE(file_exists(path("netmail/10.msg")));
    StoredMsgText theirs = request({"+NEWS"});
    theirs.to_name = "Sysop";
    ASSERT_EQ(theirs.bytes().size(), read_file(path("request.lnk")).size());
    put("netmail/10.msg", theirs.bytes());
    RunResult rerun = run_fendo({}, dir.path());
    EXPECT_EQ(rerun.exit_code, 0) << rerun.out;
    EXPECT_EQ(read_file(path("netmail/10.msg")), theirs.bytes());
    EXPECT_FALSE(file_exists(path("fendo.mgr")));
}

struct LoneChangeCase {
    const char* name;
    int16_t node;  // the sender, 2:280/<node>
    const char* password;
    const char* command;
    const char* saved;  // the database whose save the run is killed at
    Lines areas;        // fendo.are once the request is answered
    bool paused;        // the sender's files once the request is answered
};

// Cases are shown by their names.
void PrintTo(const LoneChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

// A request whose only change is a removal, a deletion or a pause: a run killed before fendo.are
// or fendo.nod holds it must not leave a record that passes for done, or the reply would tell of
// a change that the database never got.
class KilledLoneChangeTest : public ManagerNode,
                             public testing::WithParamInterface<LoneChangeCase> {};

TEST_P(KilledLoneChangeTest, BeforeTheSaveOfTheDatabaseTheRequestIsAnsweredAgain)
{
    if (!strace_installed())
        GTEST_SKIP() << "strace is not installed";
    const LoneChangeCase& c = GetParam();
    add_node("2:280/6", "SIX", "A", {{"mgr_allowed", "true"}, {"mgr_delete", "true"}});
    StoredMsgText msg = request({c.command});
    msg.orig_node = c.node;
    msg.subject = c.password;
    put_msg("10.msg", msg);
    build_databases();
    NodeSnapshot before(dir.path());
    std::vector<TracedCall> calls = changing_calls({.dir = dir.path()}, {.from = "fendo.log"});
    auto save = call_on(calls, "rename", c.saved);
    ASSERT_NE(save, calls.end()) << "no run renamed a new " << c.saved << " into place";
    before.restore();
    ASSERT_NE(run_killed_at({.dir = dir.path()}, *save), "");
    RunResult rerun = run_fendo({}, dir.path());
    EXPECT_EQ(rerun.exit_code, 0) << rerun.out;
    EXPECT_EQ(replies().size(), 1u) << rerun.out;
    EXPECT_EQ(area_file(), c.areas);
    std::string nod = read_file(path("fendo.nod"));
    EXPECT_EQ(nod[paused_byte_at(nod, c.node)], c.paused ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KilledLoneChangeTest,
    testing::Values(LoneChangeCase{"Removal",
                                   DOWNLINK_NODE,
                                   DOWNLINK_PW,
                                   "-OLDAREA",
                                   "fendo.are",
                                   {"FILES: 2:280/2", "NEWS: 2:280/2", "OLDAREA: 2:280/2",
                                    "PRIVATE: 2:280/2"},
                                   false},
                    LoneChangeCase{"Deletion",
                                   6,
                                   "SIX",
                                   "^OLDAREA",
                                   "fendo.are",
                                   {"FILES: 2:280/2", "NEWS: 2:280/2", "PRIVATE: 2:280/2"},
                                   false},
                    LoneChangeCase{"Pause",
                                   DOWNLINK_NODE,
                                   DOWNLINK_PW,
                                   "%PAUSE",
                                   "fendo.nod",
                                   {"FILES: 2:280/2", "NEWS: 2:280/2", "OLDAREA: 2:280/2 2:280/5",
                                    "PRIVATE: 2:280/2"},
                                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// A toss that forwards through file-attach netmail: two files for two downlinks.
class KilledAttachTest : public ForwardNode {
protected:
    void SetUp() override
    {
        config("outbound_type", "2");
        add_downlink("2:280/5");
        add_downlink("2:280/6");
        add_forward_area(AREA, {UPLINK, "2:280/5", "2:280/6"});
        for (const char* name : {"ONE.ZIP", "TWO.ZIP"}) {
            TicText tic;
            tic.file = name;
            put("inbound/" + std::string(name), FILE_CONTENT);
            put_tic(tic, std::string(name, 3) + ".TIC");
        }
        build_databases();
    }

    // The failures after the killed run and a run to the end ("" when none): every message
    // complete, and each downlink has an attach of each file and of a TIC for it.
    std::string check_after(const std::string& killed_at)
    {
        std::string failures = rerun_failures(dir.path());
        std::vector<StoredMsg> msgs = read_stored_msgs(path("netmail"));
        for (int16_t node : {5, 6})
            for (const char* name : {"/ONE.ZIP", "/TWO.ZIP"}) {
                auto count = std::count_if(msgs.begin(), msgs.end(), [&](const StoredMsg& m) {
                    return m.dest_node == node && m.subject.ends_with(name);
                });
                if (count < 1 || count > 2)
                    failures += "2:280/" + std::to_string(node) + " has " + std::to_string(count) +
                                " attaches of " + name + "\n";
            }
        return failures_at(killed_at, failures);
    }
};

TEST_F(KilledAttachTest, AtEachWriteNoMessageIsLeftEmptyAndEveryFileIsAttached)
{
    if (!strace_installed())
        GTEST_SKIP() << "strace is not installed";
    NodeSnapshot before(dir.path());
    std::vector<TracedCall> calls = changing_calls({.dir = dir.path()}, {.from = "netmail/"});
    ASSERT_EQ(read_stored_msgs(path("netmail")).size(), 8u);
    int trials = trials_killed_at_each(dir.path(), calls, before,
                                       [&](const std::string& at) { return check_after(at); });
    EXPECT_GT(trials, 10);
    std::cout << "[ killed   ] " << trials << " tosses killed at a call that changes a file\n";
}

}  // namespace
