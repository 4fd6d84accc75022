/*
 * Keeps one exit code and its reason for the whole process: failures noted along the way wait here
 * until finish_run hands them to end_run.
 */
#include "system/run_result.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

int exit_code = 0;
std::string failure_reason;

}  // namespace

void note_run_failure(int code, const std::string& reason)
{
    if (exit_code != 0 || code == 0)
        return;
    exit_code = code;
    failure_reason = reason;
}

int run_exit_code()
{
    return exit_code;
}

const std::string& run_failure_reason()
{
    return failure_reason;
}

void end_run(int code, const std::string& reason)
{
    exit_code = code;
    // From finish_run, `reason` is failure_reason itself; assigning a std::string to itself leaves
    // it intact.
    failure_reason = reason;
    if (code != 0)
        tell_stderr(reason);
    std::exit(code);
}

void finish_run()
{
    end_run(exit_code, failure_reason);
}

void tell_stderr(const std::string& text)
{
    if (isatty(STDOUT_FILENO))
        return;
    std::fprintf(stderr, "fendo: %s\n", text.c_str());
    std::fflush(stderr);
}
