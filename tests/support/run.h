// Running the built programs (fendo, fendocfg) as a user would, and capturing what they print.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

struct RunResult {
    int exit_code = -1;  // the process exit code, or -1 when it did not exit normally
    std::string out;     // standard output
    std::string err;     // standard error
};

// A program running beside the test: started with `input` on standard input (closed
// afterwards) in the directory `cwd`, both outputs collected while the test waits for them.
// Standard output is a pipe, so the programs behave as under cron. The program is killed
// once `timeout_seconds` have passed since the start, and when the object goes away first.
class StartedProgram {
public:
    StartedProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& cwd, const std::string& input = "", int timeout_seconds = 60);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    // Collects output until standard output holds `text`. Returns true then; false when the
    // program closed its outputs or was killed at the time limit first.
    bool wait_for_output(const std::string& text);
    // Collects output until the program ends (killing it at the time limit) and returns the
    // result. Reports a sanitizer finding in its standard error as a test failure.
    RunResult finish();
    // finish() for all `programs` at once, collecting from each while the others run, so
    // that none is held up by an output pipe nobody reads. The results in the same order.
    static std::vector<RunResult> finish_all(const std::vector<StartedProgram*>& programs);

private:
    // Kills the program and closes its outputs when its time limit has passed; true then.
    bool past_deadline();
    // Reads what is ready on output `which` (0 standard output, 1 error); closes it at its end.
    void read_output(int which);
    // Reads what the open outputs of `programs` hold, waiting at most `wait_ms` for some;
    // kills each program at its time limit. Returns false once every output is closed.
    static bool collect(const std::vector<StartedProgram*>& programs, int wait_ms);
    bool running() const { return fds_[0] >= 0 || fds_[1] >= 0; }

    std::string program_;
    pid_t pid_ = -1;
    int fds_[2] = {-1, -1};  // standard output and standard error, -1 once closed
    std::chrono::steady_clock::time_point deadline_;
    bool killed_ = false;
    RunResult result_;
};

// Runs `program` to its end as StartedProgram does and returns what it did.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, const std::string& input = "",
                      int timeout_seconds = 60);

// run_program with the built fendo and fendocfg.
RunResult run_fendo(const std::vector<std::string>& args, const std::string& cwd,
                    const std::string& input = "");
RunResult run_fendocfg(const std::vector<std::string>& args, const std::string& cwd);
