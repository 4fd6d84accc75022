// The least work a toss of the benchmark data can do, to compare Fendo with: for each TIC of
// DIR/inbound (in name order) read the TIC, read its file once and check its CRC against the
// TIC's, rename the file into DIR/areas/<area>, append its list line to that area's FILES.BBS,
// write the TIC for the area's downlink (From, Pw, a Path and a Seenby line of ours) into
// DIR/tic_out, append the file and that TIC to the downlink's crash flow file in DIR/outbound,
// and delete the TIC. No dupe check, no log, no screen.
//
// Each step is the plainest system call for it: a file is read with open, read until a short
// read, close; a line is appended with open(O_APPEND), one write, close. That makes 17 calls
// per TIC: 3 for the TIC, 3 for its file, 1 rename, 3 for FILES.BBS, 3 for the outgoing TIC,
// 3 for the flow file and 1 unlink.
//
// Usage: toss_reference DIR
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <isa-l/crc.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Reads the whole file `path` into `text`. A read that returns less than it was asked for is
// taken as the end of the file, as it is for a regular file.
bool read_file(const std::string& path, std::string* text)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    text->resize(4096);
    size_t have = 0;
    for (;;) {
        ssize_t got = read(fd, text->data() + have, text->size() - have);
        if (got < 0) {
            close(fd);
            return false;
        }
        have += static_cast<size_t>(got);
        if (have < text->size())
            break;
        text->resize(text->size() * 2);
    }
    text->resize(have);
    return close(fd) == 0;
}

// The CRC-32 of the file `path`, read in pieces of `buf`'s size (the end at a short read);
// false when it cannot be read.
bool file_crc(const std::string& path, std::vector<unsigned char>* buf, uint32_t* crc)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    *crc = 0;
    for (;;) {
        ssize_t got = read(fd, buf->data(), buf->size());
        if (got < 0) {
            close(fd);
            return false;
        }
        *crc = crc32_gzip_refl(*crc, buf->data(), static_cast<uint64_t>(got));
        if (static_cast<size_t>(got) < buf->size())
            break;
    }
    return close(fd) == 0;
}

// Writes `data` to the file `path` opened with `flags` (besides O_WRONLY and O_CREAT).
bool write_file(const std::string& path, int flags, std::string_view data)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (fd < 0)
        return false;
    while (!data.empty()) {
        ssize_t put = write(fd, data.data(), data.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            close(fd);
            return false;
        }
        data.remove_prefix(static_cast<size_t>(put));
    }
    return close(fd) == 0;
}

// The TIC's lines, without their line ends.
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

bool has_keyword(std::string_view line, const char* key)
{
    size_t n = strlen(key);
    return line.size() > n && strncasecmp(line.data(), key, n) == 0 && line[n] == ' ';
}

// The value of keyword `key` in `line`, or "" when the line has another keyword.
std::string_view value_of(std::string_view line, const char* key)
{
    return has_keyword(line, key) ? line.substr(strlen(key) + 1) : std::string_view();
}

// The number of the area AREA<n>; its downlink is 2:281/<n + 1> (as toss_generate makes it).
long area_number(std::string_view area)
{
    return atol(std::string(area.substr(4)).c_str());
}

std::string downlink_flow(const std::string& dir, long area)
{
    char name[40];
    snprintf(name, sizeof name, "/outbound/%04x%04lx.clo", 281u, area + 1);
    return dir + name;
}

// The forwarded TIC from the incoming `lines`: our From and the downlink's Pw, our Path line
// after the last Path line and the downlink's Seenby line after the last Seenby line.
std::string forwarded_tic(const std::vector<std::string_view>& lines, long area)
{
    size_t last_path = lines.size(), last_seenby = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (has_keyword(lines[i], "Path"))
            last_path = i;
        if (has_keyword(lines[i], "Seenby"))
            last_seenby = i;
    }
    std::string out;
    char extra[80];
    for (size_t i = 0; i < lines.size(); ++i) {
        if (has_keyword(lines[i], "From"))
            out += "From 2:280/1";
        else if (has_keyword(lines[i], "Pw"))
            out += "Pw DOWN";
        else
            out += lines[i];
        out += "\r\n";
        if (i == last_path) {
            snprintf(extra, sizeof extra, "Path 2:280/1 %ld GMT\r\n",
                     static_cast<long>(time(nullptr)));
            out += extra;
        }
        if (i == last_seenby) {
            snprintf(extra, sizeof extra, "Seenby 2:281/%ld\r\n", area + 1);
            out += extra;
        }
    }
    return out;
}

// Tosses one TIC. False when a step failed or the file's CRC is not the TIC's.
bool toss_one(const std::string& dir, const std::string& tic_name, std::vector<unsigned char>* buf,
              std::string* tic_text)
{
    std::string tic_path = dir + "/inbound/" + tic_name;
    if (!read_file(tic_path, tic_text))
        return false;
    std::vector<std::string_view> lines = lines_of(*tic_text);
    std::string_view area, file, desc, crc_text;
    for (std::string_view line : lines) {
        if (has_keyword(line, "Area"))
            area = value_of(line, "Area");
        else if (has_keyword(line, "File"))
            file = value_of(line, "File");
        else if (has_keyword(line, "Desc"))
            desc = value_of(line, "Desc");
        else if (has_keyword(line, "Crc"))
            crc_text = value_of(line, "Crc");
    }
    if (area.size() <= 4 || file.empty())
        return false;

    std::string source = dir + "/inbound/" + std::string(file);
    uint32_t crc = 0;
    if (!file_crc(source, buf, &crc) || crc != strtoul(std::string(crc_text).c_str(), nullptr, 16))
        return false;

    std::string area_dir = dir + "/areas/" + std::string(area);
    std::string placed = area_dir + "/" + std::string(file);
    if (rename(source.c_str(), placed.c_str()) != 0)
        return false;
    char entry[300];
    snprintf(entry, sizeof entry, "%-12.*s [00] %.*s\r\n", static_cast<int>(file.size()),
             file.data(), static_cast<int>(desc.size()), desc.data());
    if (!write_file(area_dir + "/FILES.BBS", O_APPEND, entry))
        return false;

    long number = area_number(area);
    std::string sent_tic = dir + "/tic_out/" + tic_name;
    if (!write_file(sent_tic, O_TRUNC, forwarded_tic(lines, number)))
        return false;
    if (!write_file(downlink_flow(dir, number), O_APPEND, placed + "\n^" + sent_tic + "\n"))
        return false;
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

    std::vector<unsigned char> buf(1 << 20);
    std::string tic_text;
    long failed = 0;
    for (const std::string& name : tics)
        failed += !toss_one(dir, name, &buf, &tic_text);
    printf("%zu TICs, %ld failed\n", tics.size(), failed);
    return failed ? 1 : 0;
}
