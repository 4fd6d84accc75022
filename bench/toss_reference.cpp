// The least work a toss of the benchmark data can do, to compare Fendo with: for each TIC of
// DIR/inbound (in name order) read the TIC, read its file once (summing its CRC), rename the
// file into DIR/areas/<area>, append its list line to that area's FILES.BBS, write the TIC
// for the area's downlink (From, Pw, a Path and a Seenby line of ours) into DIR/tic_out,
// append the file and that TIC to the downlink's crash flow file in DIR/outbound, and delete
// the TIC. No checks, no log, no screen.
//
// Usage: toss_reference DIR
#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <isa-l/crc.h>
#include <string>
#include <vector>

namespace {

// The value of keyword `key` in the TIC line `line`, or "" when the line has another keyword.
std::string value_of(const char* line, const char* key)
{
    size_t n = strlen(key);
    if (strncasecmp(line, key, n) != 0 || line[n] != ' ')
        return "";
    std::string value = line + n + 1;
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
        value.pop_back();
    return value;
}

// The downlink of the area AREA<n> is 2:281/<n + 1> (as toss_generate makes it); its crash
// flow file in DIR/outbound.
std::string downlink_flow(const std::string& dir, const std::string& area)
{
    char name[32];
    snprintf(name, sizeof name, "/outbound/%04x%04lx.clo", 281u, atol(area.c_str() + 4) + 1);
    return dir + name;
}

// Writes the forwarded TIC `path` from the incoming `lines`: our From and the downlink's Pw,
// our Path line after the last Path line and its Seenby line after the last Seenby line.
bool write_forwarded_tic(const std::string& path, const std::vector<std::string>& lines,
                         const std::string& area)
{
    size_t last_path = lines.size(), last_seenby = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (strncasecmp(lines[i].c_str(), "Path ", 5) == 0)
            last_path = i;
        if (strncasecmp(lines[i].c_str(), "Seenby ", 7) == 0)
            last_seenby = i;
    }
    FILE* out = fopen(path.c_str(), "wb");
    if (!out)
        return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (strncasecmp(lines[i].c_str(), "From ", 5) == 0)
            fputs("From 2:280/1\r\n", out);
        else if (strncasecmp(lines[i].c_str(), "Pw ", 3) == 0)
            fputs("Pw DOWN\r\n", out);
        else
            fprintf(out, "%s\r\n", lines[i].c_str());
        if (i == last_path)
            fprintf(out, "Path 2:280/1 %ld GMT\r\n", static_cast<long>(time(nullptr)));
        if (i == last_seenby)
            fprintf(out, "Seenby 2:281/%ld\r\n", atol(area.c_str() + 4) + 1);
    }
    return fclose(out) == 0;
}

// Tosses one TIC; adds its file's CRC to `crc_sum`. False when a step failed.
bool toss_one(const std::string& dir, const std::string& tic_name, std::vector<char>* buf,
              uint32_t* crc_sum)
{
    std::string tic_path = dir + "/inbound/" + tic_name;
    FILE* tic = fopen(tic_path.c_str(), "r");
    if (!tic)
        return false;
    std::string area, file, desc;
    std::vector<std::string> lines;
    char line[300];
    while (fgets(line, sizeof line, tic)) {
        std::string& text = lines.emplace_back(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (std::string v = value_of(line, "Area"); !v.empty())
            area = v;
        else if (std::string v = value_of(line, "File"); !v.empty())
            file = v;
        else if (std::string v = value_of(line, "Desc"); !v.empty())
            desc = v;
    }
    fclose(tic);

    std::string source = dir + "/inbound/" + file;
    FILE* in = fopen(source.c_str(), "rb");
    if (!in)
        return false;
    size_t got;
    uint32_t crc = 0;
    while ((got = fread(buf->data(), 1, buf->size(), in)) > 0)
        crc = crc32_gzip_refl(crc, reinterpret_cast<unsigned char*>(buf->data()), got);
    fclose(in);
    *crc_sum += crc;

    std::string area_dir = dir + "/areas/" + area;
    if (rename(source.c_str(), (area_dir + "/" + file).c_str()) != 0)
        return false;
    FILE* list = fopen((area_dir + "/FILES.BBS").c_str(), "ab");
    if (!list)
        return false;
    fprintf(list, "%-12s [00] %s\r\n", file.c_str(), desc.c_str());
    fclose(list);

    std::string sent_tic = dir + "/tic_out/" + tic_name;
    if (!write_forwarded_tic(sent_tic, lines, area))
        return false;
    FILE* flow = fopen(downlink_flow(dir, area).c_str(), "ab");
    if (!flow)
        return false;
    fprintf(flow, "%s/%s\n^%s\n", area_dir.c_str(), file.c_str(), sent_tic.c_str());
    fclose(flow);
    return unlink(tic_path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: toss_reference DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    DIR* d = opendir((dir + "/inbound").c_str());
    if (!d) {
        perror("toss_reference");
        return 1;
    }
    std::vector<std::string> tics;
    while (const dirent* e = readdir(d)) {
        size_t n = strlen(e->d_name);
        if (n > 4 && strcasecmp(e->d_name + n - 4, ".tic") == 0)
            tics.push_back(e->d_name);
    }
    closedir(d);
    std::sort(tics.begin(), tics.end());

    std::vector<char> buf(1 << 20);
    long failed = 0;
    uint32_t crc_sum = 0;
    for (const std::string& name : tics)
        failed += !toss_one(dir, name, &buf, &crc_sum);
    printf("%zu TICs, %ld failed, CRC sum %08X\n", tics.size(), failed, crc_sum);
    return failed ? 1 : 0;
}
