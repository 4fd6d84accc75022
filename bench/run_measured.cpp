// Runs a program and measures it for the benchmark scripts: wall time, user and system CPU
// time and the peak resident set, as the kernel accounts them for the process (to the
// microsecond, where /usr/bin/time prints hundredths of a second).
//
// Usage: run_measured OUT PROGRAM ARGS...
// Writes "WALL_S USER_S SYS_S PEAK_KIB" to OUT and exits with the program's status (128 plus
// the signal when a signal ended it, 127 when it could not be started).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

double seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: run_measured OUT PROGRAM ARGS...\n");
        return 2;
    }
    double start = now();
    pid_t child = fork();
    if (child < 0) {
        perror("run_measured: fork");
        return 127;
    }
    if (child == 0) {
        execvp(argv[2], argv + 2);
        perror("run_measured: exec");
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        perror("run_measured: wait4");
        return 127;
    }
    double wall = now() - start;
    FILE* out = fopen(argv[1], "w");
    if (!out ||
        fprintf(out, "%.6f %.6f %.6f %ld\n", wall, seconds(usage.ru_utime), seconds(usage.ru_stime),
                usage.ru_maxrss) < 0 ||
        fclose(out) != 0) {
        perror("run_measured: writing the figures");
        return 127;
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
