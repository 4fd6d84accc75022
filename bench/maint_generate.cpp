// Builds the data of the maintenance benchmark: a node directory with its TOML description,
// AREAS areas (dupe_max_days 30, no count limit) whose dupe files hold ENTRIES entries each, a
// day old, so that every pack writes them back whole; FILES pass-through files in the holding
// directory and FILES outgoing TICs. TIC i announces holding file i for even i and a file that
// is not there for odd i, so a run deletes half of the holding files.
//
// Usage: maint_generate DIR AREAS ENTRIES FILES
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

void write_or_die(const fs::path& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) {
        fprintf(stderr, "maint_generate: cannot write %s\n", path.c_str());
        exit(1);
    }
}

std::string numbered(const char* format, long n)
{
    char text[32];
    snprintf(text, sizeof text, format, n);
    return text;
}

void write_description(const fs::path& dir, long areas)
{
    std::string toml = "[config]\nakas = [\"2:280/1\"]\noutbound_type = 1\n";
    for (const char* key :
         {"inbound_dir", "tic_out_dir", "new_area_dir", "netmail_dir", "dupe_dir", "holding_dir"})
        toml += std::string(key) + " = \"" + (dir / key).string() + "\"\n";
    toml += "\n[[domain]]\nname = \"fidonet\"\nzone = 2\noutbound = \"" +
            (dir / "outbound").string() + "\"\n";
    for (long n = 0; n < areas; ++n)
        toml += "\n[[area]]\nname = \"" + numbered("AREA%04ld", n) + "\"\ndirectory = \"" +
                (dir / "areas").string() + "\"\ndupe_max_days = 30\n";
    write_or_die(dir / "node.toml", toml);
}

void write_dupes(const fs::path& dir, long areas, long entries)
{
    long stamp = static_cast<long>(std::time(nullptr)) - 86400;
    for (long n = 0; n < areas; ++n) {
        std::string text;
        text.reserve(static_cast<size_t>(entries) * 32);
        for (long i = 0; i < entries; ++i) {
            char line[64];
            snprintf(line, sizeof line, "F%07ld.ZIP %lX %lX\r\n", i, 0x10000000L + i, stamp);
            text += line;
        }
        write_or_die(dir / "dupe_dir" / (numbered("AREA%04ld", n) + ".DUP"), text);
    }
}

void write_passthru(const fs::path& dir, long files)
{
    for (long i = 0; i < files; ++i) {
        write_or_die(dir / "holding_dir" / numbered("P%07ld.ZIP", i), "data");
        std::string file = numbered(i % 2 == 0 ? "P%07ld.ZIP" : "GONE%07ld.ZIP", i);
        write_or_die(dir / "tic_out_dir" / numbered("TK%06lX.TIC", i),
                     "Area AREA0000\r\nFile " + file + "\r\nDesc A passed file\r\nPw PW\r\n");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: maint_generate DIR AREAS ENTRIES FILES\n");
        return 2;
    }
    fs::path dir = argv[1];
    long areas = atol(argv[2]);
    long entries = atol(argv[3]);
    long files = atol(argv[4]);
    for (const char* sub : {"inbound_dir", "tic_out_dir", "new_area_dir", "netmail_dir", "dupe_dir",
                            "holding_dir", "outbound", "areas"})
        fs::create_directories(dir / sub);
    write_description(dir, areas);
    write_dupes(dir, areas, entries);
    write_passthru(dir, files);
    return 0;
}
