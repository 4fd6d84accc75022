// Builds the data of the toss benchmark: a node directory with its TOML description, AREAS
// file areas and TICS TICs with their files (1 KiB to 64 KiB of pseudo-random bytes) in the
// inbound. Every area is connected to the uplink, which sends the TICs, and to a downlink of
// its own, crash flavour, which gets every file forwarded: area n to 2:281/<n + 1> (see
// downlink_node). Every run with the same arguments writes the same bytes.
//
// Usage: toss_generate DIR AREAS TICS FIRST [DUPES]
//   DIR    node directory (created with its subdirectories; node.toml written there)
//   AREAS  number of areas, tags AREA0000 ...; TIC n goes to area n % AREAS
//   TICS   number of TICs, numbered from FIRST: T<n>.TIC announces F<n>.ZIP
//   DUPES  entries written into each area's dupe file first (0: an empty file; default:
//          no dupe file)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <isa-l/crc.h>
#include <string>
#include <utility>
#include <vector>

#include "tic/tic_write.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* UPLINK = "2:280/2";
constexpr const char* PASSWORD = "SECRET";
constexpr const char* DOWNLINK_NET = "2:281/";
constexpr const char* DOWNLINK_PASSWORD = "DOWN";

// The downlink of area `n`: node n + 1 of net 2:281 (toss_reference relies on this).
std::string downlink(long n)
{
    return DOWNLINK_NET + std::to_string(n + 1);
}

std::string area_tag(long n)
{
    char tag[32];
    snprintf(tag, sizeof tag, "AREA%04ld", n);
    return tag;
}

// xorshift64: a fast, repeatable byte source.
struct Random {
    uint64_t state;
    uint64_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

void write_or_die(const fs::path& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) {
        fprintf(stderr, "toss_generate: cannot write %s\n", path.c_str());
        exit(1);
    }
}

void write_description(const fs::path& dir, long areas)
{
    std::string toml = "[config]\nakas = [\"2:280/1\"]\n";
    const std::pair<const char*, const char*> dirs[] = {
        {"inbound_dir", "inbound"}, {"tic_out_dir", "tic_out"}, {"new_area_dir", "newareas"},
        {"netmail_dir", "netmail"}, {"dupe_dir", "dupes"},      {"holding_dir", "holding"}};
    for (const auto& [key, sub] : dirs)
        toml += std::string(key) + " = \"" + (dir / sub).string() + "\"\n";
    toml += "log_path = \"" + (dir / "fendo.log").string() + "\"\nlog_levels = [1]\n";
    toml += "crc_check = true\ndupe_check = true\noutbound_type = 1\n\n";
    toml += "[[domain]]\nname = \"fidonet\"\nzone = 2\noutbound = \"" +
            (dir / "outbound").string() + "\"\n\n";
    for (long a = 0; a < areas; ++a)
        toml += "[[area]]\nname = \"" + area_tag(a) + "\"\ndirectory = \"" +
                (dir / "areas" / area_tag(a)).string() +
                "\"\ngroup = \"A\"\nforward_group = \"A\"\nconnected = [\"" + UPLINK + "\", \"" +
                downlink(a) + "\"]\n\n";
    toml += std::string("[[node]]\naddress = \"") + UPLINK + "\"\npassword = \"" + PASSWORD +
            "\"\ngroups = \"A\"\n\n";
    for (long a = 0; a < areas; ++a)
        toml += "[[node]]\naddress = \"" + downlink(a) + "\"\npassword = \"" + DOWNLINK_PASSWORD +
                "\"\ngroups = \"A\"\nflavour = \"C\"\n\n";
    write_or_die(dir / "node.toml", toml);
}

void write_dupes(const fs::path& dir, long areas, long dupes)
{
    for (long a = 0; a < areas; ++a) {
        std::string lines;
        for (long d = 0; d < dupes; ++d) {
            char line[64];
            snprintf(line, sizeof line, "D%07ld.ZIP %lX 5F000000\r\n", d,
                     static_cast<unsigned long>(d * 2654435761u));
            lines += line;
        }
        write_or_die(dir / "dupes" / (area_tag(a) + ".DUP"), lines);
    }
}

void write_tic(const fs::path& inbound, long n, long areas, std::vector<unsigned char>* buf)
{
    Random rnd{static_cast<uint64_t>(n) * 0x9E3779B97F4A7C15ull + 1};
    size_t size = 1024 + rnd.next() % (64 * 1024 - 1024 + 1);
    buf->resize(size);
    for (size_t i = 0; i < size; i += 8) {
        uint64_t v = rnd.next();
        for (size_t k = 0; k < 8 && i + k < size; ++k)
            (*buf)[i + k] = static_cast<unsigned char>(v >> (8 * k));
    }
    char name[32];
    snprintf(name, sizeof name, "F%07ld.ZIP", n);
    write_or_die(inbound / name, std::string(buf->begin(), buf->end()));

    char tic[512];
    snprintf(tic, sizeof tic,
             "Area %s\r\nOrigin %s\r\nFrom %s\r\nFile %s\r\nDesc Benchmark file %ld\r\n"
             "Crc %X\r\nCreated by toss_generate\r\nPath %s 1703210000\r\nSeenby %s\r\n"
             "Pw %s\r\n",
             area_tag(n % areas).c_str(), UPLINK, UPLINK, name, n,
             crc32_gzip_refl(0, buf->data(), buf->size()), UPLINK, UPLINK, PASSWORD);
    snprintf(name, sizeof name, "T%07ld.TIC", n);
    write_or_die(inbound / name, tic);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: toss_generate DIR AREAS TICS FIRST [DUPES]\n");
        return 2;
    }
    fs::path dir = argv[1];
    long areas = atol(argv[2]), tics = atol(argv[3]), first = atol(argv[4]);
    long dupes = argc > 5 ? atol(argv[5]) : -1;
    if (areas <= 0 || tics < 0 || first < 0 || (argc > 5 && dupes < 0)) {
        fprintf(stderr, "toss_generate: bad numbers\n");
        return 2;
    }
    for (const char* sub :
         {"inbound", "tic_out", "newareas", "netmail", "dupes", "holding", "outbound", "areas"})
        fs::create_directories(dir / sub);
    for (long a = 0; a < areas; ++a)
        fs::create_directories(dir / "areas" / area_tag(a));
    if (!fs::exists(dir / "node.toml"))
        write_description(dir, areas);
    if (dupes >= 0)
        write_dupes(dir, areas, dupes);

    std::vector<unsigned char> buf;
    for (long n = first; n < first + tics; ++n)
        write_tic(dir / "inbound", n, areas, &buf);
    return 0;
}
