#include "dosfs/find.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dosfs/dos_file_type.h"
#include "dosfs/dos_path.h"
#include "dosfs/dos_pattern.h"
#include "dosfs/dos_resolve.h"
#include "system/dos_time.h"
#include "system/fixed_field.h"

namespace {

// One entry found; its name is kept in the search's block of names, so that a directory of
// tens of thousands of entries costs a few tens of bytes each.
struct FoundEntry {
    uint32_t name_at = 0;  // where the name begins in FindState::names
    uint8_t attrib = 0;
    uint16_t wr_time = 0;
    uint16_t wr_date = 0;
    uint32_t size = 0;
};

constexpr uint8_t ATTRIB_DIRECTORY = 0x10;

bool is_dot_entry(const char* name)
{
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

}  // namespace

struct FindState {
    std::string names;  // the names found, each followed by '\0'
    std::vector<FoundEntry> entries;
    std::size_t next = 0;

    const char* name_of(const FoundEntry& entry) const { return names.c_str() + entry.name_at; }
    void add(std::string_view name, const FoundEntry& entry)
    {
        entries.push_back(entry);
        entries.back().name_at = static_cast<uint32_t>(names.size());
        names.append(name);
        names += '\0';
    }
};

namespace {

// The entry with status `st` as a found entry, when the search attribute takes it; names only
// leave its size and times 0.
bool entry_from(const struct stat& st, uint16_t attrib, FoundEntry* out)
{
    bool is_dir = S_ISDIR(st.st_mode);
    if (is_dir ? !(attrib & ATTRIB_DIRECTORY) : !S_ISREG(st.st_mode))
        return false;
    out->attrib = is_dir ? ATTRIB_DIRECTORY : uint8_t{0};
    if (attrib & TML_FIND_NAMES)
        return true;
    out->size = dos_size_field(st.st_size);
    const uint32_t packed = pack_dos_time(st.st_mtime);
    out->wr_date = static_cast<uint16_t>(packed >> 16);
    out->wr_time = static_cast<uint16_t>(packed & 0xFFFF);
    return true;
}

// The entry `e` of the open directory `dir` as a found entry, when it exists and the search
// attribute takes it. For names only, the type the directory gives spares the stat where it
// tells a regular file or something else that is no link.
bool entry_of(DIR* dir, const dirent* e, uint16_t attrib, FoundEntry* out)
{
    if ((attrib & TML_FIND_NAMES) && e->d_type != DT_UNKNOWN && e->d_type != DT_LNK &&
        (e->d_type != DT_DIR || !(attrib & ATTRIB_DIRECTORY)))
        return e->d_type == DT_REG;
    struct stat st;
    return fstatat(dirfd(dir), e->d_name, &st, 0) == 0 && entry_from(st, attrib, out);
}

// A name without wildcards names one entry: the file layer finds its real name, which costs
// no directory scan when the name exists as given.
void add_named_entry(const std::string& path, uint16_t attrib, FindState* found)
{
    struct stat st;
    DosPath entry_path = dos_lookup(path, &st);
    FoundEntry entry;
    if (entry_path.exists && entry_from(st, attrib, &entry))
        found->add(path_name(entry_path.real), entry);
}

// Adds the entries of `dir` that match `name_pattern` and the search attribute, sorted by name.
void add_matching_entries(const std::string& dir, const std::string& name_pattern, uint16_t attrib,
                          FindState* found)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    while (const dirent* e = readdir(d)) {
        bool wanted = is_dot_entry(e->d_name) ? name_pattern == e->d_name
                                              : dos_pattern_match(name_pattern.c_str(), e->d_name);
        FoundEntry entry;
        if (wanted && entry_of(d, e, attrib, &entry))
            found->add(e->d_name, entry);
    }
    closedir(d);
    std::sort(found->entries.begin(), found->entries.end(),
              [found](const FoundEntry& a, const FoundEntry& b) {
                  return strcmp(found->name_of(a), found->name_of(b)) < 0;
              });
}

}  // namespace

int tmlFindFirst(const char* pattern, FindRecord* rec, uint16_t attrib)
{
    rec->state.reset();
    std::string text(pattern);
    std::string dir(path_prefix(text));
    std::string name_pattern(path_name(text));
    if (name_pattern.empty())
        return 1;
    auto state = std::make_shared<FindState>();
    bool wildcards = name_pattern.find_first_of("*?") != std::string::npos;
    if (wildcards)
        add_matching_entries(dir.empty() ? "." : dos_resolve(dir), name_pattern, attrib,
                             state.get());
    else
        add_named_entry(text, attrib, state.get());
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
    set_field(rec->name, std::string_view(state->name_of(entry)));
    return 0;
}

std::vector<std::string> find_file_names(const std::string& dir, const char* name_pattern)
{
    std::vector<std::string> names;
    std::string pattern = path_joined(dir, name_pattern);
    FindRecord rec;
    for (int rc = tmlFindFirst(pattern.c_str(), &rec, TML_FIND_FILES | TML_FIND_NAMES); rc == 0;
         rc = tmlFindNext(&rec))
        names.push_back(rec.name);
    return names;
}
