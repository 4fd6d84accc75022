// Builds the data of the area-manager benchmark: a node directory with its TOML description
// (AREAS file areas, NODES links that may use the manager) and REQUESTS requests to FenMan as
// *.msg files in its netmail directory, written by fendo's own message writer. Every run with
// the same arguments writes the same requests (their dates and MSGIDs aside).
//
// Area n (tag AREA<n>, four digits) has the group letter 'A' + n % 26, link k (2:281/<k + 1>,
// password PW<k>) the group and forward group 'A' + k % 26, so every link sees one area in 26.
// Request i comes from link i % NODES and asks for three areas of its group, one of another group
// (not authorized) and %LIST, then ends with a tear line.
//
// Usage: manager_generate DIR AREAS NODES REQUESTS
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/address.h"
#include "core/config.h"
#include "netmail/msg.h"
#include "netmail/msg_store.h"
#include "netmail/msg_write.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* OUR_AKA = "2:280/1";
constexpr const char* UPLINK = "2:280/2";
constexpr int GROUPS = 26;

std::string area_tag(long n)
{
    char tag[32];
    snprintf(tag, sizeof tag, "AREA%04ld", n);
    return tag;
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

void write_description(const fs::path& dir, long areas, long nodes)
{
    std::string toml = std::string("[config]\nakas = [\"") + OUR_AKA + "\"]\n";
    for (const char* key : {"inbound", "tic_out", "new_area", "netmail", "dupe", "holding"})
        toml += std::string(key) + "_dir = \"" + (dir / key).string() + "\"\n";
    toml += "log_path = \"" + (dir / "fendo.log").string() + "\"\nlog_levels = [1]\n\n";
    toml += "[[domain]]\nname = \"fidonet\"\nzone = 2\noutbound = \"" +
            (dir / "outbound").string() + "\"\n\n";
    for (long n = 0; n < areas; ++n)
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

// Request `i` as <i + 1>.msg in the netmail directory of `dir`.
void write_request(const fs::path& dir, long i, long areas, long nodes)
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
    for (long j = 0; j < 3; ++j) {
        std::string line = "+" + area_tag(g + GROUPS * ((i * 7 + j * 13) % per_group)) + "\r";
        msg_new_line(msg, line.c_str());
    }
    std::string other = "+" + area_tag((g + 1) % GROUPS + GROUPS * (i % per_group)) + "\r";
    msg_new_line(msg, other.c_str());
    msg_new_line(msg, "%LIST\r");
    msg_new_line(msg, "--- bench\r");
    std::string path = (dir / "netmail" / (std::to_string(i + 1) + ".msg")).string();
    int stored = msg_out(msg, path.c_str());
    free_msg(msg);
    if (!stored) {
        fprintf(stderr, "manager_generate: cannot write %s\n", path.c_str());
        exit(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: manager_generate DIR AREAS NODES REQUESTS\n");
        return 2;
    }
    fs::path dir = argv[1];
    long areas = atol(argv[2]), nodes = atol(argv[3]), requests = atol(argv[4]);
    if (areas < GROUPS || areas > 10000 || nodes <= 0 || requests < 0) {
        fprintf(stderr, "manager_generate: bad numbers (AREAS 26 to 10000, NODES above 0)\n");
        return 2;
    }
    for (const char* sub :
         {"inbound", "tic_out", "new_area", "netmail", "dupe", "holding", "outbound", "areas"})
        fs::create_directories(dir / sub);
    write_description(dir, areas, nodes);

    config_defaults(&cf);
    for (long i = 0; i < requests; ++i)
        write_request(dir, i, areas, nodes);
    free_config_lists(&cf);
    return 0;
}
