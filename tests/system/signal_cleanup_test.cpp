// The cleanups run on the signals that end the program: each one once, told which signal
// arrived, before the signal ends the process; a signal ignored from the start (nohup) stays
// ignored.
#include "system/signal_cleanup.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace {

int report_fd = -1;  // where the child's cleanup writes the signal it was run for

void report_signal()
{
    char byte = static_cast<char>(ending_signal());
    (void)!write(report_fd, &byte, 1);
}

struct SignalCase {
    const char* name;
    int ignored_at_start;  // made SIG_IGN before the first cleanup is added, or 0
    int sent;
    bool ends_child;  // the signal ends the child (else it goes on and exits by itself)
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << c.name;
}

class SignalCleanup : public testing::TestWithParam<SignalCase> {};

// The child adds the cleanup twice, says it is ready, and waits for a byte; it exits 0 when
// the byte comes and no cleanup ran.
TEST_P(SignalCleanup, RunsOnceForAnEndingSignalAndNeverForAnIgnoredOne)
{
    const SignalCase& c = GetParam();
    int ready[2];
    int go[2];
    int report[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(report), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);  // never outlive a broken test
        report_fd = report[1];
        if (c.ignored_at_start)
            signal(c.ignored_at_start, SIG_IGN);
        if (!add_signal_cleanup(report_signal) || !add_signal_cleanup(report_signal))
            _exit(99);
        char byte = 'r';
        if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1)
            _exit(98);
        _exit(0);
    }
    close(ready[1]);
    close(go[0]);
    close(report[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    // An ignored signal is discarded when it is sent, before the child reads on.
    kill(child, c.sent);
    if (!c.ends_child) {
        EXPECT_EQ(write(go[1], &byte, 1), 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(go[1]);
    std::string reported;
    char got[8];
    for (ssize_t n; (n = read(report[0], got, sizeof got)) > 0;)
        reported.append(got, static_cast<std::size_t>(n));
    close(ready[0]);
    close(report[0]);
    if (c.ends_child) {
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.sent);
        EXPECT_EQ(reported, std::string(1, static_cast<char>(c.sent)));
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(reported, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalCleanup,
    testing::Values(SignalCase{"Term", 0, SIGTERM, true}, SignalCase{"Int", 0, SIGINT, true},
                    SignalCase{"HupIgnoredFromTheStart", SIGHUP, SIGHUP, false},
                    SignalCase{"TermWhileHupIsIgnored", SIGHUP, SIGTERM, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
