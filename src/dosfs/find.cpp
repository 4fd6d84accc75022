#include "dosfs/find.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dosfs/dos_file.h"
#include "dosfs/dos_pattern.h"
#include "system/dos_time.h"
#include "system/fixed_field.h"

namespace {

struct FoundEntry {
    std::string name;
    uint8_t attrib;
    uint16_t wr_time;
    uint16_t wr_date;
    uint32_t size;
};

constexpr uint8_t ATTRIB_DIRECTORY = 0x10;
bool is_dot_entry(const char* name)
{
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

// The entry `name` with status `st` as a found entry, when the search attribute takes it.
bool entry_from(const std::string& name, const struct stat& st, uint16_t attrib, FoundEntry* out)
{
    bool is_dir = S_ISDIR(st.st_mode);
    if (is_dir ? !(attrib & ATTRIB_DIRECTORY) : !S_ISREG(st.st_mode))
        return false;
    out->name = name;
    out->attrib = is_dir ? ATTRIB_DIRECTORY : uint8_t{0};
    out->size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
    const uint32_t packed = pack_dos_time(st.st_mtime);
    out->wr_date = static_cast<uint16_t>(packed >> 16);
    out->wr_time = static_cast<uint16_t>(packed & 0xFFFF);
    return true;
}

// The entry `name` of the open directory `dir` as a found entry, when it exists and the search
// attribute takes it.
bool entry_of(DIR* dir, const std::string& name, uint16_t attrib, FoundEntry* out)
{
    struct stat st;
    return fstatat(dirfd(dir), name.c_str(), &st, 0) == 0 && entry_from(name, st, attrib, out);
}

// A name without wildcards names one entry: the file layer finds its real name, which costs
// no directory scan when the name exists as given.
std::vector<FoundEntry> named_entry(const std::string& path, uint16_t attrib)
{
    std::vector<FoundEntry> found;
    struct stat st;
    DosPath entry_path = dos_lookup(path, &st);
    FoundEntry entry;
    std::size_t cut = entry_path.real.rfind('/');
    if (entry_path.exists && entry_from(entry_path.real.substr(cut + 1), st, attrib, &entry))
        found.push_back(std::move(entry));
    return found;
}

// The entries of `dir` that match `name_pattern` and the search attribute, sorted by name.
std::vector<FoundEntry> matching_entries(const std::string& dir, const std::string& name_pattern,
                                         uint16_t attrib)
{
    std::vector<FoundEntry> found;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return found;
    while (const dirent* e = readdir(d)) {
        bool wanted = is_dot_entry(e->d_name) ? name_pattern == e->d_name
                                              : dos_pattern_match(name_pattern.c_str(), e->d_name);
        FoundEntry entry;
        if (wanted && entry_of(d, e->d_name, attrib, &entry))
            found.push_back(std::move(entry));
    }
    closedir(d);
    std::sort(found.begin(), found.end(),
              [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
    return found;
}

}  // namespace

struct FindState {
    std::vector<FoundEntry> entries;
    std::size_t next = 0;
};

int tmlFindFirst(const char* pattern, FindRecord* rec, uint16_t attrib)
{
    rec->state.reset();
    std::string text(pattern);
    std::size_t cut = text.find_last_of("\\/");
    std::string dir = cut == std::string::npos ? "" : text.substr(0, cut + 1);
    std::string name_pattern = cut == std::string::npos ? text : text.substr(cut + 1);
    if (name_pattern.empty())
        return 1;
    auto state = std::make_shared<FindState>();
    bool wildcards = name_pattern.find_first_of("*?") != std::string::npos;
    state->entries =
        wildcards ? matching_entries(dir.empty() ? "." : dos_resolve(dir), name_pattern, attrib)
                  : named_entry(text, attrib);
    if (state->entries.empty())
        return 1;
    rec->state = std::move(state);
    return tmlFindNext(rec);
}

int tmlFindNext(FindRecord* rec)
{
    FindState* state = rec->state.get();
    if (!state || state->next >= state->entries.size())
        return 1;
    const FoundEntry& entry = state->entries[state->next++];
    rec->attrib = entry.attrib;
    rec->wr_time = entry.wr_time;
    rec->wr_date = entry.wr_date;
    rec->size = entry.size;
    set_field(rec->name, entry.name);
    return 0;
}
