// is_dupe for the 1,000 new files of one toss into an area whose dupe file is empty or holds
// 100,000 entries. Each iteration starts a fresh run of the area: the dupe file is rewritten
// (untimed) with write_dupes, which also makes is_dupe read it again.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/config.h"
#include "core/tic_file.h"
#include "dupe/dupe_check.h"
#include "dupe/dupe_list.h"
#include "system/fixed_field.h"

namespace {

constexpr int TICS_PER_TOSS = 1000;

// A dupe list of `count` entries, as old as a month.
DupeEntry* old_entries(int count)
{
    DupeEntry* head = nullptr;
    for (int n = count; n > 0; --n) {
        auto* entry = new DupeEntry;
        entry->file_name = "F" + std::to_string(n) + ".ZIP";
        entry->crc = static_cast<uint32_t>(n) * 2654435761u;
        entry->stamp = 1700000000u - 30 * 86400u;
        entry->next = head;
        head = entry;
    }
    return head;
}

void toss_checks(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    char dir_template[] = "/tmp/fendo-dupe-bench-XXXXXX";
    if (!mkdtemp(dir_template)) {
        state.SkipWithError("cannot create a temporary directory");
        return;
    }
    std::string dir = dir_template;
    set_field(cf.dupe_dir, dir);
    const std::string path = dir + "/FILES.DUP";

    TicFile tics[TICS_PER_TOSS];
    for (int i = 0; i < TICS_PER_TOSS; ++i) {
        set_field(tics[i].area_tag, "FILES");
        set_field(tics[i].file_name, "NEW" + std::to_string(i) + ".ZIP");
        tics[i].crc = static_cast<uint32_t>(i) + 1;
    }

    for (auto _ : state) {
        state.PauseTiming();
        write_dupes(old_entries(entries), path);
        state.ResumeTiming();
        for (const TicFile& tic : tics)
            benchmark::DoNotOptimize(is_dupe(&tic));
    }
    state.SetItemsProcessed(state.iterations() * TICS_PER_TOSS);
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(toss_checks)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
