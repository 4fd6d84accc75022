// A toss of a few hundred TICs with a report and two FenMan requests, killed with SIGKILL at
// many moments, then run again until a run ends with code 0: what the node holds then is what
// one uncut run leaves (crash_node.h has the rules: every file announced once and every request
// answered once among them), but for a forward line repeated where a forward was cut.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <regex>
#include <thread>

#include "crash_node.h"
#include "support/traced_run.h"
#include "tic/toss_progress.h"

namespace {

using std::chrono::microseconds;

constexpr int TIC_COUNT = 250;
constexpr int RANDOM_KILLS = 40;
// A trial that finds broken rules is reported; after this many the trials stop.
constexpr int FAILED_TRIALS_SHOWN = 3;

// Starts fendo in `dir` with stdin, stdout and stderr on /dev/null; returns its process id.
pid_t start_fendo(const std::string& dir)
{
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        execl(FENDO_BINARY, FENDO_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// How long a whole run started by start_fendo takes in `dir`; checks that it ends with 0.
microseconds time_whole_run(const std::string& dir)
{
    auto start = std::chrono::steady_clock::now();
    int status = 0;
    waitpid(start_fendo(dir), &status, 0);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    return std::chrono::duration_cast<microseconds>(took);
}

// Starts fendo in `dir` and kills it with SIGKILL after `delay`. True when the kill ended it,
// false when it had ended by itself before.
bool run_and_kill(const std::string& dir, microseconds delay)
{
    pid_t pid = start_fendo(dir);
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// After the kills of one trial: a run to the end, which must succeed, and the rules.
void finish_and_check(const CrashNode& node, int cuts, const std::string& trial, int* failed)
{
    RunResult rerun = run_fendo({}, node.dir.path());
    EXPECT_EQ(rerun.exit_code, 0) << trial << "\n" << rerun.out;
    std::vector<std::string> broken = node.broken_rules(cuts);
    EXPECT_TRUE(broken.empty()) << trial << ", then a run to the end, broke:\n"
                                << rules_text(broken);
    if (rerun.exit_code != 0 || !broken.empty())
        ++*failed;
}

// The system calls that can change files, and those of them that fendo makes (as the C
// library of Debian 12 on x86-64 does): each of these is the moment of the kill in trials.
const char* const KILLED_CALLS[] = {"write",  "openat",    "rename",
                                    "unlink", "renameat2", "ftruncate"};

// The calls that change a file from the creation of each report packet on: writing it, the
// records of the texts it carries, its name, the replacement of the texts.
constexpr int REPORT_WINDOW = 14;

// Traces one whole run on the freshly reset `node` and returns the calls that change a file
// from the opening of the progress record up to the deletion of the TIC `last_tic` (every
// step of the toss of the first TICs), the emptying of the record that ends the toss, and
// those of each report packet's sending (REPORT_WINDOW calls from its creation on). Writes to
// the screen and to the log and opens that create nothing change nothing the toss reads
// again: a kill there leaves what a kill at the next call leaves, so they are left out.
std::vector<TracedCall> file_changes(const CrashNode& node, const std::string& last_tic)
{
    Trace trace = traced({node.dir.path()}, FILE_CHANGING_CALLS, {"--seccomp-bpf"});
    EXPECT_EQ(trace.run.exit_code, 0) << trace.run.out << trace.run.err;
    std::vector<TracedCall> changes;
    bool last_removed = false;
    bool toss_done = false;
    int report_left = 0;
    int packets = 0;
    // The descriptor of the record, as "ftruncate(<fd>," shows it.
    std::string record_truncate = "none";
    static const std::regex returned(R"(= (\d+)$)");
    for (const TracedCall& change : changing_calls(trace.lines, {PROGRESS_FILE})) {
        const std::string& call = change.call;
        std::smatch fd;
        if (call == "openat" && change.text.find(PROGRESS_FILE) != std::string::npos &&
            std::regex_search(change.text, fd, returned))
            record_truncate = "ftruncate(" + fd[1].str() + ",";
        if (call == "openat" && change.text.find("/fendo-packet.~") != std::string::npos) {
            report_left = REPORT_WINDOW;
            ++packets;
        }
        bool emptied =
            call == "ftruncate" && change.text.find(record_truncate) != std::string::npos;
        bool taken = !last_removed || report_left > 0 || (emptied && !toss_done);
        report_left = std::max(report_left - 1, 0);
        if (!taken)
            continue;
        changes.push_back(change);
        if (std::find(std::begin(KILLED_CALLS), std::end(KILLED_CALLS), call) ==
            std::end(KILLED_CALLS))
            ADD_FAILURE() << "no trials kill at " << call
                          << ", which changes a file: " << change.text;
        if (call.starts_with("unlink") &&
            change.text.find("/" + last_tic + "\"") != std::string::npos)
            last_removed = true;
        if (last_removed && emptied)
            toss_done = true;
    }
    EXPECT_TRUE(toss_done) << "the trace shows no end of the toss of " << last_tic;
    // The report is split at least once, and sent at the end.
    EXPECT_GE(packets, 2) << "the trace shows no report packets";
    return changes;
}

TEST(Crash, KillsAtRandomMomentsLoseNothing)
{
    CrashNode node(TIC_COUNT, true);
    // The shortest of three whole runs: a moment within it falls within nearly every run.
    microseconds whole_run = microseconds::max();
    for (int i = 0; i < 3; ++i) {
        node.reset();
        whole_run = std::min(whole_run, time_whole_run(node.dir.path()));
        std::vector<std::string> broken = node.broken_rules(0);
        ASSERT_TRUE(broken.empty()) << "an uncut run broke:\n" << rules_text(broken);
    }

    // Another seed each time explores other moments; FENDO_CRASH_SEED repeats a run's trials.
    const char* fixed = std::getenv("FENDO_CRASH_SEED");
    unsigned seed = fixed ? static_cast<unsigned>(std::stoul(fixed)) : std::random_device{}();
    std::mt19937 random(seed);
    int trials = 0;
    int kills = 0;
    int failed = 0;
    // A kill that comes after the run has ended is none; the trials go on until enough hit.
    while (kills < RANDOM_KILLS && trials < 3 * RANDOM_KILLS && failed < FAILED_TRIALS_SHOWN) {
        node.reset();
        // One to three runs in a row are killed, each at a moment within a whole run's time;
        // a run that ends before its moment ends the kills of the trial.
        int runs = 1 + static_cast<int>(random() % 3);
        int cuts = 0;
        std::string moments;
        for (int k = 0; k < runs; ++k) {
            microseconds delay(random() % (whole_run.count() + 1));
            if (!run_and_kill(node.dir.path(), delay)) {
                // A whole run ended before its moment: it was faster than the runs timed at the
                // start (on a machine less loaded now), and later moments fall within its time.
                if (k == 0)
                    whole_run = std::min(whole_run, delay);
                break;
            }
            ++cuts;
            moments += " " + std::to_string(delay.count()) + " us";
        }
        kills += cuts;
        finish_and_check(node, cuts,
                         "seed " + std::to_string(seed) + ", trial " + std::to_string(trials) +
                             ", killed after" + (moments.empty() ? " nothing" : moments),
                         &failed);
        ++trials;
    }
    RecordProperty("random_trials", trials);
    RecordProperty("random_kills", kills);
    std::cout << "[ crash    ] " << trials << " trials with " << kills
              << " kills at random moments (seed " << seed << ", a whole run "
              << whole_run.count() / 1000 << " ms)\n";
    EXPECT_GE(kills, RANDOM_KILLS);
}

class KillAtStep : public ::testing::TestWithParam<const char*> {};

// Each call that changes a file during the toss of the first two TICs (of RICH, then PASS, whose
// file has a long name), and while each report packet is sent, is in one trial the moment of the
// kill: strace kills fendo as it makes that call.
TEST_P(KillAtStep, OfTheFirstTicsLosesNothing)
{
    if (!strace_installed())
        GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";
    CrashNode node(TIC_COUNT, true);
    node.reset();
    std::vector<TracedCall> changes = file_changes(node, node.files()[1].tic_name);
    int trials = 0;
    int failed = 0;
    for (const TracedCall& change : changes) {
        if (change.call != GetParam())
            continue;
        if (failed >= FAILED_TRIALS_SHOWN)
            break;
        node.reset();
        std::string killed_at = run_killed_at({node.dir.path()}, change);
        bool killed = !killed_at.empty();
        EXPECT_TRUE(killed) << "strace did not kill fendo at " << change.text;
        std::string trial = "killed at " + (killed ? killed_at : change.text);
        ++trials;
        finish_and_check(node, killed ? 1 : 0, trial, &failed);
    }
    EXPECT_GT(trials, 0) << "no " << GetParam() << " call changes a file in the toss";
    RecordProperty("step_trials", trials);
    std::cout << "[ crash    ] " << trials << " kills at " << GetParam()
              << " calls of the first two TICs' toss and the report packets\n";
}

INSTANTIATE_TEST_SUITE_P(Calls, KillAtStep, ::testing::ValuesIn(KILLED_CALLS));

}  // namespace
