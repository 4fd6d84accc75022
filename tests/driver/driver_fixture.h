// Start-up steps that end the process, run in a child process of the test.
#pragma once

#include <functional>
#include <string>

#include "support/temp_dir.h"

struct ChildResult {
    int exit_code = -1;  // the exit code, or -1 when the child did not exit normally
    std::string out;     // standard output
};

// Runs `body` in a child process with `input` on standard input and standard output in a
// file of `dir`; the child ends with code 0 when `body` returns.
ChildResult run_child(const TempDir& dir, const std::string& input,
                      const std::function<void()>& body);
