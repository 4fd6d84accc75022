// Driver of file_crc_bench.sh: file_crc on one file inside the heading and body windows of a
// run, so that spinner and screen are paid as in a toss. Prints the seconds of the best of
// RUNS calls and the CRC. Usage: file_crc_bench FILE [RUNS]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "screen/lib_init.h"
#include "screen/window_output.h"
#include "screen/window_stack.h"
#include "tic/file_crc.h"
#include "version.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s FILE [RUNS]\n", argv[0]);
        return 2;
    }
    int runs = argc > 2 ? atoi(argv[2]) : 1;
    libInit();
    winOpen(0, 5, 0, 80, ' ', 0x1E, 0, 0x1E, 0, 0, nullptr);
    winPrintf("Fendo " FENDO_VERSION " file CRC benchmark\n");
    winOpen(5, 25, 0, 80, ' ', 0x0F, 0, 0x0F, 0, 0, nullptr);

    double best = 0;
    uint32_t crc = 0;
    for (int run = 0; run < runs; ++run) {
        winPrintf("  CRC  : ");
        auto start = std::chrono::steady_clock::now();
        crc = file_crc(argv[1]);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        winPrintf("%08X\n", crc);
        if (run == 0 || took.count() < best)
            best = took.count();
    }
    winCloseAll();
    fprintf(stderr, "%.4f %08X\n", best, crc);
    return 0;
}
