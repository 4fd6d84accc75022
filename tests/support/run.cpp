/*
 * Starts a program in its own process group, gathers its two outputs through a poll loop until
 * both are closed, then reaps it. collect is the step the waiting methods repeat: it applies the
 * time limit, reads what is ready and leaves -1 for an output that has ended. finish sets the pid
 * to -1 after waiting for it, so neither a second finish nor the destructor signals or waits for
 * it again.
 */
#include "support/run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace {

void make_pipe(int fds[2])
{
    // Close-on-exec keeps these descriptors out of the programs started. A write end inherited by
    // another program would keep an output from ever reaching its end.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
}

// Longest wait for output before the time limits are looked at again.
constexpr int STEP_MS = 100;

}  // namespace

StartedProgram::StartedProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::string& cwd, const std::string& input,
                               int timeout_seconds)
    : program_(program),
      deadline_(std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds))
{
    int in[2], out[2], err[2];
    make_pipe(in);
    make_pipe(out);
    make_pipe(err);

    // Built before the fork, so the child need not allocate. The pointers refer to the caller's
    // strings, and execv needs the closing null.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // The copies dup2 makes lack close-on-exec, so 0, 1 and 2 survive execv while the original
        // pipe ends close.
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // With a group of its own, kill(-pid_) also reaches processes the program has started in
        // that group.
        setpgid(0, 0);
        // 127 is what a shell returns for a command not found. _exit avoids running the exit
        // handlers and flushing the stream buffers copied from the test process.
        if (chdir(cwd.c_str()) != 0)
            _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held a write end of an output pipe, reading it would never show the end.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    fds_[0] = out[0];
    fds_[1] = err[0];

    // Writing to a program that has already exited then returns an error instead of ending the
    // test process.
    signal(SIGPIPE, SIG_IGN);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
        // The program may exit before reading its input; that is its business.
    }
    close(in[1]);
}

StartedProgram::~StartedProgram()
{
    if (pid_ <= 0)
        return;
    kill(-pid_, SIGKILL);
    for (int& fd : fds_)
        if (fd >= 0)
            close(fd);
    // Waiting after the kill leaves no zombie behind.
    waitpid(pid_, nullptr, 0);
}

bool StartedProgram::past_deadline()
{
    if (std::chrono::steady_clock::now() < deadline_)
        return false;
    kill(-pid_, SIGKILL);
    killed_ = true;
    // Setting both to -1 makes running() false, which ends the collect loops even if some process
    // still holds a pipe open.
    for (int& fd : fds_) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    return true;
}

void StartedProgram::read_output(int which)
{
    char buf[4096];
    // One read per round: poll has reported this output, so it does not block, and anything beyond
    // 4096 bytes is reported again next time.
    ssize_t n = read(fds_[which], buf, sizeof buf);
    if (n > 0) {
        (which == 0 ? result_.out : result_.err).append(buf, static_cast<size_t>(n));
        return;
    }
    // An end of output (0) and a read error both finish this output.
    close(fds_[which]);
    fds_[which] = -1;
}

bool StartedProgram::collect(const std::vector<StartedProgram*>& programs, int wait_ms)
{
    std::vector<pollfd> fds;
    // Runs parallel to `fds`: entry k names the program and output that descriptor k belongs to.
    std::vector<std::pair<StartedProgram*, int>> owners;
    for (StartedProgram* p : programs) {
        if (!p->running() || p->past_deadline())
            continue;
        for (int i = 0; i < 2; ++i) {
            if (p->fds_[i] < 0)
                continue;
            fds.push_back({p->fds_[i], POLLIN, 0});
            owners.push_back({p, i});
        }
    }
    if (fds.empty())
        return false;
    // A failed poll, for instance one interrupted by a signal, counts as a round without output,
    // and the caller tries again.
    if (poll(fds.data(), fds.size(), wait_ms) < 0)
        return true;
    for (size_t k = 0; k < fds.size(); ++k)
        if (fds[k].revents & (POLLIN | POLLHUP | POLLERR))
            owners[k].first->read_output(owners[k].second);
    return true;
}

bool StartedProgram::wait_for_output(const std::string& text)
{
    // Searches everything collected since the start, so text that has already arrived returns at
    // once.
    while (result_.out.find(text) == std::string::npos)
        if (!collect({this}, STEP_MS))
            return result_.out.find(text) != std::string::npos;
    return true;
}

RunResult StartedProgram::finish()
{
    while (collect({this}, STEP_MS)) {
    }
    if (pid_ > 0) {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        // A program killed at the time limit or ended by a signal keeps the initial -1.
        if (!killed_ && WIFEXITED(status))
            result_.exit_code = WEXITSTATUS(status);
    }
    // Under the sanitizers a finding ends the child with an error, which a test expecting a
    // failing exit would take for the failure it expects; the report itself fails the test.
    for (const char* report : {"SUMMARY: AddressSanitizer", "SUMMARY: UndefinedBehaviorSanitizer"})
        if (result_.err.find(report) != std::string::npos)
            ADD_FAILURE() << program_ << " reported a sanitizer finding:\n" << result_.err;
    return result_;
}

std::vector<RunResult> StartedProgram::finish_all(const std::vector<StartedProgram*>& programs)
{
    while (collect(programs, STEP_MS)) {
    }
    // All outputs are closed by now, so each finish() only has to reap its program and check its
    // standard error.
    std::vector<RunResult> results;
    for (StartedProgram* p : programs)
        results.push_back(p->finish());
    return results;
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, const std::string& input, int timeout_seconds)
{
    return StartedProgram(program, args, cwd, input, timeout_seconds).finish();
}

RunResult run_fendo(const std::vector<std::string>& args, const std::string& cwd,
                    const std::string& input)
{
    return run_program(FENDO_BINARY, args, cwd, input);
}

RunResult run_fendocfg(const std::vector<std::string>& args, const std::string& cwd)
{
    return run_program(FENDOCFG_BINARY, args, cwd);
}
