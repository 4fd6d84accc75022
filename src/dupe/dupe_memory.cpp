#include "dupe/dupe_memory.h"

#include <memory>
#include <unordered_map>

#include "dosfs/dos_entries.h"
#include "dosfs/dos_file_type.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_resolve.h"
#include "dupe/dupe_append.h"
#include "dupe/dupe_line.h"
#include "dupe/dupe_list.h"

namespace {

// Bytes of a usual line ("NODELIST.Z12 1234ABCD 6789ABCD" and CR LF): sizes the index at once.
constexpr long long TYPICAL_LINE = 24;

// Keyed by the path as the file system resolves it, so letter case does not split a file.
std::unordered_map<std::string, std::unique_ptr<DupeFileMemory>> dupe_files;

// Reads every line of the stream into `memory`. Returns false on a read error.
bool read_dupe_file(FILE* stream, DupeFileMemory* memory)
{
    DupeReader reader(stream);
    char line[DUPE_LONG_LINE_MAX + 1];
    bool complete = true;
    DupeLine fields;
    while (reader.next(line, &complete)) {
        if (parse_dupe_line(line, &fields))
            memory->entries.insert(fields.name, fields.crc);
        memory->ends_open = !complete;
    }
    return !reader.failed();
}

}  // namespace

DupeFileMemory* remember_dupe_file(const DosPath& file)
{
    auto found = dupe_files.find(file.real);
    if (found != dupe_files.end())
        return found->second.get();

    auto memory = std::make_unique<DupeFileMemory>();
    FilePtr stream;
    // The listing of the dupe directory holds regular files only: a name it lacks may still
    // stand for a FIFO or a device, which an append would wait on or lose its line to.
    if (file.exists || dos_file_type(file.real) != DosFileType::missing) {
        bool missing = false;
        stream.reset(open_dupe_file(file.real, &missing));
        if (!stream && !missing)
            return nullptr;
    }
    if (stream) {
        long long size = dos_file_size(file.real);
        if (size > 0)
            memory->entries.reserve(static_cast<size_t>(size / TYPICAL_LINE));
        if (!read_dupe_file(stream.get(), memory.get()))
            return nullptr;
    }
    return dupe_files.emplace(file.real, std::move(memory)).first->second.get();
}

void forget_dupe_file(const std::string& path)
{
    std::string real = dos_resolve(path);
    dupe_files.erase(real);
    // A rewritten file is a new one: no append may go to the old one.
    drop_dupe_descriptor(real);
}
