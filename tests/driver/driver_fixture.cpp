/*
 * Runs a function in a forked child with files as its standard input and output, then returns its
 * exit code and the text it printed.
 */
#include "driver/driver_fixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

ChildResult run_child(const TempDir& dir, const std::string& input,
                      const std::function<void()>& body)
{
    write_file(dir / "stdin", input);
    std::string out_path = dir / "stdout";
    // Text still buffered at the fork would be copied into the child and end up in its output
    // file.
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        int in = open((dir / "stdin").c_str(), O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        body();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ChildResult result;
    if (WIFEXITED(status))
        result.exit_code = WEXITSTATUS(status);
    result.out = read_file(out_path);
    return result;
}
