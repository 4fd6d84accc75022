// Builds the data of the area-manager benchmarks: a node directory with its TOML description
// (AREAS file areas, NODES links that may use the manager) and REQUESTS requests to FenMan as
// *.msg files in its netmail directory, written by fendo's own message writer (less its tear
// line). Every run with the same arguments writes the same requests (their dates and MSGIDs
// aside).
//
// Area n (tag AREA<n>, four digits, five past 10,000 areas) has the group letter 'A' + n % 26,
// link k (2:281/<k + 1>, password PW<k>) the group and forward group 'A' + k % 26, so every link
// sees one area in 26. Request i comes from link i % NODES and asks for three areas of its group,
// one of another group (not authorized) and %LIST, then ends with a tear line.
//
// Usage: manager_generate DIR AREAS NODES REQUESTS [--are sorted|scrambled] [--connected N]
//                         [--list-only]
//   --are        the areas go to DIR/generated.are (the form of fendo.are, to be put in place
//                after `fendocfg build`) instead of node.toml: in tag order, or scrambled, with
//                their connected lists in address order or scrambled alike
//   --connected  the first area is connected to N systems: the uplink and 3:<net>/<node>
//                (needs --are)
//   --list-only  each request holds %LIST alone
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "core/address.h"
#include "core/address_list.h"
#include "core/area.h"
#include "core/area_file.h"
#include "core/config.h"
#include "netmail/msg.h"
#include "netmail/msg_store.h"
#include "netmail/msg_write.h"
#include "system/fixed_field.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* OUR_AKA = "2:280/1";
constexpr const char* UPLINK = "2:280/2";
constexpr int GROUPS = 26;

// Digits of the area numbers in the tags: four, or five past 10,000 areas, so that the tags
// sort as the numbers do.
int tag_digits = 4;

struct Options {
    bool are_file = false;   // the areas go to generated.are
    bool scrambled = false;  // ... out of order
    long connected = 1;      // systems connected to the first area
    bool list_only = false;  // requests of %LIST alone
};

std::string area_tag(long n)
{
    char tag[32];
    snprintf(tag, sizeof tag, "AREA%0*ld", tag_digits, n);
    return tag;
}

// 0 .. n-1 in order, or scrambled by a step coprime to n (each number once).
std::vector<long> order_of(long n, bool scrambled)
{
    std::vector<long> order(static_cast<size_t>(n));
    long step = 7919;
    while (scrambled && std::gcd(step, n) != 1)
        ++step;
    for (long i = 0; i < n; ++i)
        order[static_cast<size_t>(i)] = scrambled ? i * step % n : i;
    return order;
}

std::string link_address(long k)
{
    return "2:281/" + std::to_string(k + 1);
}

std::string group_of(long n)
{
    return std::string(1, static_cast<char>('A' + n % GROUPS));
}

void write_or_die(const fs::path& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) {
        fprintf(stderr, "manager_generate: cannot write %s\n", path.c_str());
        exit(1);
    }
}

void write_description(const fs::path& dir, long areas, long nodes, bool with_areas)
{
    std::string toml = std::string("[config]\nakas = [\"") + OUR_AKA + "\"]\n";
    for (const char* key : {"inbound", "tic_out", "new_area", "netmail", "dupe", "holding"})
        toml += std::string(key) + "_dir = \"" + (dir / key).string() + "\"\n";
    toml += "log_path = \"" + (dir / "fendo.log").string() + "\"\nlog_levels = [1]\n\n";
    toml += "[[domain]]\nname = \"fidonet\"\nzone = 2\noutbound = \"" +
            (dir / "outbound").string() + "\"\n\n";
    for (long n = 0; with_areas && n < areas; ++n)
        toml += "[[area]]\nname = \"" + area_tag(n) + "\"\ndescription = \"Files of area " +
                std::to_string(n) + "\"\ndirectory = \"" + (dir / "areas" / area_tag(n)).string() +
                "\"\ngroup = \"" + group_of(n) + "\"\nforward_group = \"" + group_of(n) +
                "\"\nconnected = [\"" + UPLINK + "\"]\n\n";
    toml += std::string("[[node]]\naddress = \"") + UPLINK + "\"\npassword = \"UPLINK\"\n\n";
    for (long k = 0; k < nodes; ++k)
        toml += "[[node]]\naddress = \"" + link_address(k) + "\"\npassword = \"PW" +
                std::to_string(k) + "\"\ngroups = \"" + group_of(k) + "\"\nforward_groups = \"" +
                group_of(k) + "\"\nmgr_allowed = true\nflavour = \"C\"\n\n";
    write_or_die(dir / "node.toml", toml);
}

Address address_of(const std::string& text)
{
    Address a{};
    if (!str2addr(text.c_str(), &a)) {
        fprintf(stderr, "manager_generate: bad address %s\n", text.c_str());
        exit(1);
    }
    return a;
}

// System `j` of the first area's connected list: the uplink, then 3:<1 + j / 1000>/<j % 1000>.
Address connected_system(long j)
{
    if (j == 0)
        return address_of(UPLINK);
    Address a{};
    a.zone = 3;
    a.net = static_cast<int16_t>(1 + (j - 1) / 1000);
    a.node = static_cast<int16_t>((j - 1) % 1000);
    return a;
}

void fail_memory()
{
    fprintf(stderr, "manager_generate: out of memory\n");
    exit(1);
}

// Area `n` as write_description describes it, with its connected list in the given order.
AreaRecord* generated_area(const fs::path& dir, long n, const Options& options)
{
    AreaRecord* area = new_area();
    if (!area || !(area->connected = create_addr_list()))
        fail_memory();
    set_field(area->name, area_tag(n));
    set_field(area->description, "Files of area " + std::to_string(n));
    set_field(area->directory, (dir / "areas" / area_tag(n)).string());
    area->group = area->forward_group = group_of(n)[0];
    long systems = n == 0 ? options.connected : 1;
    for (long j : order_of(systems, options.scrambled)) {
        Address a = connected_system(j);
        if (!append_addr_to_list(area->connected, &a))
            fail_memory();
    }
    return area;
}

// The areas in DIR/generated.are, in tag order or scrambled.
void write_area_file(const fs::path& dir, long areas, const Options& options)
{
    AreaRecord* head = nullptr;
    AreaRecord* tail = nullptr;
    for (long n : order_of(areas, options.scrambled)) {
        AreaRecord* area = generated_area(dir, n, options);
        area->prev = tail;
        (tail ? tail->next : head) = area;
        tail = area;
    }
    if (!save_areas_to(head, (dir / "generated.are").string())) {
        fprintf(stderr, "manager_generate: cannot write %s/generated.are\n", dir.c_str());
        exit(1);
    }
}

// Request `i` as <i + 1>.msg in the netmail directory of `dir`.
void write_request(const fs::path& dir, long i, long areas, long nodes, bool list_only)
{
    long k = i % nodes;
    long per_group = areas / GROUPS;
    long g = k % GROUPS;
    Address from = address_of(link_address(k));
    Address to = address_of(OUR_AKA);
    std::string password = "pw" + std::to_string(k);
    Msg* msg = create_msg(&to, &from, 0, 0, "FenMan", "Bench Sysop", password.c_str());
    if (!msg) {
        fprintf(stderr, "manager_generate: out of memory\n");
        exit(1);
    }
    for (long j = 0; !list_only && j < 3; ++j) {
        std::string line = "+" + area_tag(g + GROUPS * ((i * 7 + j * 13) % per_group)) + "\r";
        msg_new_line(msg, line.c_str());
    }
    if (!list_only) {
        std::string other = "+" + area_tag((g + 1) % GROUPS + GROUPS * (i % per_group)) + "\r";
        msg_new_line(msg, other.c_str());
    }
    msg_new_line(msg, "%LIST\r");
    msg_new_line(msg, "--- bench\r");
    // The writer adds Fendo's own tear line, by which the robot knows its own messages and
    // leaves them alone: a request written by another program ends without it.
    std::string bytes = msg_bytes(msg);
    free_msg(msg);
    std::size_t tear = bytes.rfind(FENDO_TEAR_LINE);
    if (tear == std::string::npos) {
        fprintf(stderr, "manager_generate: no tear line in a request\n");
        exit(1);
    }
    bytes.replace(tear, std::string::npos, 1, '\0');
    write_or_die(dir / "netmail" / (std::to_string(i + 1) + ".msg"), bytes);
}

// Reads the options behind the four numbers; false on a word it does not know.
bool read_options(int argc, char** argv, Options* options)
{
    for (int i = 5; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--are" && i + 1 < argc) {
            std::string order = argv[++i];
            if (order != "sorted" && order != "scrambled")
                return false;
            options->are_file = true;
            options->scrambled = order == "scrambled";
        } else if (word == "--connected" && i + 1 < argc) {
            options->connected = atol(argv[++i]);
        } else if (word == "--list-only") {
            options->list_only = true;
        } else {
            return false;
        }
    }
    return options->connected >= 1 && options->connected <= 32000 * 1000 + 1 &&
           (options->connected == 1 || options->are_file);
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (argc < 5 || !read_options(argc, argv, &options)) {
        fprintf(stderr,
                "usage: manager_generate DIR AREAS NODES REQUESTS [--are sorted|scrambled]"
                " [--connected N] [--list-only]\n");
        return 2;
    }
    fs::path dir = fs::absolute(argv[1]);
    long areas = atol(argv[2]), nodes = atol(argv[3]), requests = atol(argv[4]);
    if (areas < GROUPS || areas > 99999 || nodes <= 0 || requests < 0) {
        fprintf(stderr, "manager_generate: bad numbers (AREAS 26 to 99999, NODES above 0)\n");
        return 2;
    }
    tag_digits = areas > 10000 ? 5 : 4;
    for (const char* sub :
         {"inbound", "tic_out", "new_area", "netmail", "dupe", "holding", "outbound", "areas"})
        fs::create_directories(dir / sub);
    write_description(dir, areas, nodes, !options.are_file);

    // The message writer keeps its MSGID serial in the current directory, the node's in a run.
    fs::current_path(dir);
    config_defaults(&cf);
    if (options.are_file)
        write_area_file(dir, areas, options);
    for (long i = 0; i < requests; ++i)
        write_request(dir, i, areas, nodes, options.list_only);
    free_config_lists(&cf);
    return 0;
}
