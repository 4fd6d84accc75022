// fendo.cfg, fendo.are and fendo.nod read in file order.
#include "database_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "address_text.h"
#include "address_vector.h"
#include "core/area_file.h"
#include "core/node_file.h"
#include "database_files.h"
#include "dosfs/dos_file_type.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_resolve.h"
#include "earlier_addresses.h"
#include "input_error.h"
#include "record_defaults.h"

namespace {

void note(const std::string& path, const std::string& text)
{
    std::fprintf(stderr, "fendocfg: %s: %s\n", path.c_str(), text.c_str());
}

// Opens an existing database; a FIFO, device or directory in its place is refused unread.
FilePtr open_database(const std::string& path)
{
    DosFileType type;
    FilePtr file(dos_open_regular(path, &type));
    if (!file && type != DosFileType::regular)
        throw InputError(Where{path}, "not a regular file");
    if (!file)
        throw InputError(Where{path}, std::string("cannot read: ") + std::strerror(errno));
    return file;
}

// Reads one whole record; false at the end of the file. A record cut by the end of the file
// is noted and counts as the end.
template <class Record>
bool read_record(FILE* file, Record& record, const std::string& path)
{
    std::size_t n = std::fread(&record, 1, sizeof record, file);
    if (n == sizeof record)
        return true;
    if (n > 0)
        note(path, "ends inside a record; its " + std::to_string(n) + " bytes are left out");
    return false;
}

bool at_end(FILE* file)
{
    return std::fgetc(file) == EOF;
}

void read_domains(FILE* file, NodeDescription& desc, const std::string& path)
{
    for (int marker; (marker = std::fgetc(file)) != EOF && marker != 0;) {
        DomainFileRecord domain;
        if (!read_record(file, domain, path))
            return;
        desc.domains.push_back(domain);
    }
    if (!at_end(file))
        note(path, "the bytes behind the domain list are left out");
}

void read_config_file(const std::string& path, NodeDescription& desc)
{
    desc.config = default_config();
    if (!dos_exists(path)) {
        note(path, "not found: the default configuration is dumped");
        return;
    }
    FilePtr file = open_database(path);
    if (std::fread(&desc.config, sizeof desc.config, 1, file.get()) != 1)
        throw InputError(Where{path}, "shorter than a configuration record (" +
                                          std::to_string(sizeof desc.config) + " bytes)");
    AddressListPtr akas(load_addrl(file.get(), 0));
    desc.akas = list_addresses(akas.get());
    read_domains(file.get(), desc, path);
}

// The connected list behind an area, without the systems that the program's sorted list
// drops (the same numbers as an earlier one, in any domain). A list cut by the end of the file
// or ended by a bad marker is noted; `*whole` tells whether the list ended at its end marker.
std::vector<Address> read_connected(FILE* file, const std::string& path, std::string_view tag,
                                    bool* whole)
{
    AddrlRead read;
    AddressListPtr list(load_addrl(file, 0, &read));
    *whole = read.end == AddrlRead::whole;
    if (read.end == AddrlRead::cut)
        note(path, "the connected list of area \"" + std::string(tag) + "\" is cut off at byte " +
                       std::to_string(read.offset) + " by the end of the file");
    if (read.end == AddrlRead::bad_marker)
        note(path, "byte " + std::to_string(read.offset) + " in the connected list of area \"" +
                       std::string(tag) + "\" holds " + std::to_string(read.marker) +
                       ", not a list marker (0 or 1); the rest of the file is left out");
    std::vector<Address> connected;
    EarlierAddresses earlier;
    for (const Address& addr : list_addresses(list.get())) {
        if (earlier.same_numbers(addr)) {
            note(path, "area \"" + std::string(tag) + "\" lists " + address_text(addr) +
                           " twice; the second is left out");
        } else {
            earlier.add(addr);
            connected.push_back(addr);
        }
    }
    return connected;
}

// The tag as the program sees it: the name field up to its terminator, at most 20 bytes.
std::string_view tag_of(const AreaFileRecord& area)
{
    return std::string_view(area.name, strnlen(area.name, sizeof area.name - 1));
}

void read_area_file(const std::string& path, NodeDescription& desc)
{
    if (!dos_exists(path)) {
        note(path, "not found: no areas are dumped");
        return;
    }
    FilePtr file = open_database(path);
    AreaDescription area;
    bool whole = true;
    while (whole && read_record(file.get(), area.record, path)) {
        std::string_view tag = tag_of(area.record);
        area.connected = read_connected(file.get(), path, tag, &whole);
        bool repeated = false;
        for (const AreaDescription& earlier : desc.areas)
            repeated = repeated || tag_of(earlier.record) == tag;
        if (repeated)
            note(path, "a second area \"" + std::string(tag) + "\" is left out");
        else
            desc.areas.push_back(area);
    }
}

void read_node_file(const std::string& path, NodeDescription& desc)
{
    if (!dos_exists(path)) {
        note(path, "not found: no nodes are dumped");
        return;
    }
    FilePtr file = open_database(path);
    NodeFileRecord node;
    while (read_record(file.get(), node, path)) {
        bool repeated = false;
        for (const NodeFileRecord& earlier : desc.nodes)
            repeated = repeated || addr_enum(&earlier.address, &node.address) == 0;
        if (repeated)
            note(path, "a second node " + address_text(node.address) + " is left out");
        else
            desc.nodes.push_back(node);
    }
}

}  // namespace

NodeDescription read_databases(const std::string& dir)
{
    std::string cfg = database_path(dir, CONFIG_FILE);
    std::string are = database_path(dir, AREA_FILE);
    std::string nod = database_path(dir, NODE_FILE);
    if (!dos_exists(cfg) && !dos_exists(are) && !dos_exists(nod))
        throw InputError(Where{dir.empty() ? "." : dir},
                         "holds none of fendo.cfg, fendo.are and fendo.nod");
    NodeDescription desc{};
    read_config_file(cfg, desc);
    read_area_file(are, desc);
    read_node_file(nod, desc);
    return desc;
}
