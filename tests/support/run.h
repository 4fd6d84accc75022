// Running the built programs (fendo, fendocfg) as a user would, and capturing what they print.
#pragma once

#include <string>
#include <vector>

struct RunResult {
    int exit_code = -1;  // the process exit code, or -1 when it did not exit normally
    std::string out;     // standard output
    std::string err;     // standard error
};

// Runs `program` with `args` in the directory `cwd`, feeding `input` on standard input
// (closed afterwards) and collecting both outputs. Standard output is a pipe, so the programs
// behave as under cron. The run is killed after `timeout_seconds`.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, const std::string& input = "",
                      int timeout_seconds = 60);

// run_program with the built fendo and fendocfg.
RunResult run_fendo(const std::vector<std::string>& args, const std::string& cwd,
                    const std::string& input = "");
RunResult run_fendocfg(const std::vector<std::string>& args, const std::string& cwd);
