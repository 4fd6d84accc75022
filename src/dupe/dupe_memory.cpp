#include "dupe/dupe_memory.h"

#include <cerrno>
#include <functional>
#include <memory>
#include <unordered_map>

#include "console/dos_file.h"
#include "console/services.h"
#include "dupe/dupe_line.h"

namespace {

// Keyed by the path as the file system resolves it, so letter case does not split a file.
std::unordered_map<std::string, std::unique_ptr<DupeFileMemory>> dupe_files;

// Reads every line of the stream into `memory`. Returns false on a read error.
bool read_dupe_file(FILE* stream, DupeFileMemory* memory)
{
    char line[DUPE_LINE_MAX + 1];
    bool complete = true;
    DupeLine fields;
    while (read_dupe_line(stream, line, &complete)) {
        if (parse_dupe_line(line, &fields))
            memory->entries.insert(dupe_key(fields.name, fields.crc));
        memory->ends_open = !complete;
    }
    return !ferror(stream);
}

}  // namespace

size_t DupeKeyHash::operator()(const DupeKey& key) const
{
    return std::hash<std::string>{}(key.name) ^ (static_cast<size_t>(key.crc) * 0x9E3779B97F4A7C15ULL);
}

DupeKey dupe_key(std::string_view name, uint32_t crc)
{
    DupeKey key{std::string(name), crc};
    for (char& c : key.name)
        c = static_cast<char>(charUp(static_cast<unsigned char>(c)));
    return key;
}

DupeFileMemory* remember_dupe_file(const std::string& path)
{
    std::string real = dos_resolve(path);
    auto found = dupe_files.find(real);
    if (found != dupe_files.end())
        return found->second.get();

    auto memory = std::make_unique<DupeFileMemory>();
    FilePtr file(dos_fopen(path, "r"));
    if (file) {
        if (!read_dupe_file(file.get(), memory.get()))
            return nullptr;
    } else if (errno != ENOENT && errno != ENOTDIR) {
        return nullptr;
    }
    return dupe_files.emplace(real, std::move(memory)).first->second.get();
}

void forget_dupe_file(const std::string& path)
{
    dupe_files.erase(dos_resolve(path));
}
