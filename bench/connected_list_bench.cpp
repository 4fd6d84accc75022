// fendocfg build of one area with a long connected list in no order (25,000, 50,000 and
// 100,000 systems): reading the description, with its repeat checks, and writing the files.
// The time should double with the list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "database_writer.h"
#include "drive_map.h"
#include "toml_reader.h"

namespace {

// A node description with one area connected to `n` distinct systems in a scrambled order.
std::string connected_toml(int n)
{
    std::string toml = "[[area]]\nname = \"BIG\"\nconnected = [\n";
    long step = 7919;  // a prime that divides none of the sizes: each k once
    for (long i = 0; i < n; ++i) {
        long k = i * step % n;
        char line[64];
        std::snprintf(line, sizeof line, "  \"2:%ld/%ld@fidonet\",\n", 1 + k / 1000, k % 1000);
        toml += line;
    }
    return toml + "]\n";
}

void BM_BuildConnectedList(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    char dir_template[] = "/tmp/fendocfg-bench-XXXXXX";
    if (!mkdtemp(dir_template)) {
        state.SkipWithError("cannot create a temporary directory");
        return;
    }
    const std::string dir = dir_template;
    const std::string toml_path = dir + "/node.toml";
    std::ofstream(toml_path) << connected_toml(n);
    const DriveMap drives;
    for (auto _ : state) {
        NodeDescription desc = read_description(toml_path, drives);
        if (desc.areas.size() != 1 || desc.areas[0].connected.size() != static_cast<size_t>(n) ||
            !write_databases(dir, desc)) {
            state.SkipWithError("build failed");
            break;
        }
    }
    state.SetComplexityN(n);
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_BuildConnectedList)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
