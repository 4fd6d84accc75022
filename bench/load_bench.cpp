// Writing and loading the area and node databases: n areas with 50 connected systems each and
// n nodes, for n = 10,000 and 20,000, stored in order and scrambled (areas out of tag order,
// connected lists out of address order). Each step should take about twice as long at twice n.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/area.h"
#include "core/area_file.h"
#include "core/config.h"
#include "core/node.h"
#include "core/node_file.h"
#include "dosfs/dos_open.h"
#include "system/fixed_field.h"

namespace {

constexpr int LINKS_PER_AREA = 50;

// A fresh directory for one benchmark, removed with its files afterwards.
class BenchDir {
public:
    BenchDir()
    {
        // mkdtemp overwrites the six X's in place, so the name must sit in a writable string;
        // path_ takes it only once the directory exists.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fendo-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
    }
    ~BenchDir() { std::filesystem::remove_all(path_); }
    std::string operator/(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Maps each non-negative i to its own address, 1000 nodes to a net: 12345 gives 2:13/345. The
// largest i used here, 19999 + 49 * 7 = 20342, gives net 21, well inside int16_t.
Address link_address(int i)
{
    Address a{};
    a.zone = 2;
    a.net = static_cast<int16_t>(1 + i / 1000);
    a.node = static_cast<int16_t>(i % 1000);
    return a;
}

// `n` areas, each connected to 50 systems: in tag and address order, or scrambled.
AreaRecord* make_areas(int n, bool scrambled = false)
{
    AreaRecord* head = nullptr;
    AreaRecord* tail = nullptr;
    for (int k = 0; k < n; ++k) {
        int i = scrambled ? static_cast<int>(k * 7919L % n) : k;  // 7919 is prime: each i once
        AreaRecord* area = new_area();
        char tag[21];
        std::snprintf(tag, sizeof tag, "AREA%06d", i);
        set_field(area->name, tag);
        area->connected = create_addr_list();
        for (int m = 0; m < LINKS_PER_AREA; ++m) {
            int j = scrambled ? (m * 7) % LINKS_PER_AREA : m;
            Address a = link_address(i + j * 7);
            append_addr_to_list(area->connected, &a);
        }
        area->prev = tail;
        (tail ? tail->next : head) = area;
        tail = area;
    }
    return head;
}

// Reuses one record and changes only its address, so the nodes are otherwise identical. The cast
// limits each write to the NodeFileRecord part, leaving out what NodeRecord adds in memory.
void write_nodes(const std::string& path, int n)
{
    FilePtr file(dos_fopen(path, "wb"));
    NodeRecord* node = create_node();
    for (int i = 0; i < n; ++i) {
        node->address = link_address(i);
        if (!file || std::fwrite(static_cast<NodeFileRecord*>(node), sizeof(NodeFileRecord), 1,
                                 file.get()) != 1)
            std::abort();
    }
    free_nodes(node);
}

void free_areas(AreaRecord* head)
{
    while (head) {
        // The link must be read before free_area releases the record that holds it.
        AreaRecord* next = head->next;
        free_area(head);
        head = next;
    }
}

void BM_SaveAreas(benchmark::State& state)
{
    int n = static_cast<int>(state.range(0));
    config_defaults(&cf);
    BenchDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        // Each save gets a newly built list, made while the clock is stopped; head is not used
        // again after the save.
        AreaRecord* head = make_areas(n);
        state.ResumeTiming();
        if (!save_areas_to(head, dir / "fendo.are"))
            state.SkipWithError("save_areas failed");
    }
    state.SetComplexityN(n);
}

void BM_LoadAreasAndNodes(benchmark::State& state)
{
    int n = static_cast<int>(state.range(0));
    config_defaults(&cf);
    BenchDir dir;
    if (!save_areas_to(make_areas(n, state.range(1) != 0), dir / "fendo.are"))
        std::abort();
    write_nodes(dir / "fendo.nod", n);
    for (auto _ : state) {
        AreaRecord* loaded_areas = nullptr;
        NodeRecord* loaded_nodes = nullptr;
        bool whole =
            load_areas_from(dir / "fendo.are", &loaded_areas).status == DatabaseLoad::loaded &&
            load_nodes_from(dir / "fendo.nod", &loaded_nodes).status == DatabaseLoad::loaded;
        state.PauseTiming();
        if (!whole || !loaded_areas || !loaded_nodes)
            state.SkipWithError("nothing loaded");
        free_areas(loaded_areas);
        free_nodes(loaded_nodes);
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

BENCHMARK(BM_SaveAreas)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_LoadAreasAndNodes)
    ->ArgNames({"n", "scrambled"})
    ->ArgsProduct({{10000, 20000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

// Stands outside the unnamed namespace because it defines main, which must be global to be the
// program's entry point.
BENCHMARK_MAIN();
