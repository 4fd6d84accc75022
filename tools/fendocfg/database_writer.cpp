// fendo.cfg, fendo.are and fendo.nod written as a whole.
#include "database_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "address_vector.h"
#include "core/area_file.h"
#include "core/node_file.h"
#include "database_files.h"
#include "dosfs/replacement_file.h"

namespace {

template <class Record>
bool write_record(FILE* file, const Record& record)
{
    return std::fwrite(&record, sizeof record, 1, file) == 1;
}

bool write_list(FILE* file, const std::vector<Address>& addresses)
{
    AddressListPtr list = make_address_list(addresses);
    return list && save_addrl(list.get(), file);
}

// The record, the AKA list and the domain list (marker 1 and the record each, then 0).
bool write_config(FILE* file, const NodeDescription& desc)
{
    if (!write_record(file, desc.config) || !write_list(file, desc.akas))
        return false;
    for (const DomainFileRecord& domain : desc.domains)
        if (std::fputc(1, file) == EOF || !write_record(file, domain))
            return false;
    return std::fputc(0, file) != EOF;
}

bool write_areas(FILE* file, const NodeDescription& desc)
{
    for (const AreaDescription& area : desc.areas)
        if (!write_record(file, area.record) || !write_list(file, area.connected))
            return false;
    return true;
}

bool write_nodes(FILE* file, const NodeDescription& desc)
{
    for (const NodeFileRecord& node : desc.nodes)
        if (!write_record(file, node))
            return false;
    return true;
}

struct Database {
    const char* name;
    bool (*write)(FILE*, const NodeDescription&);
    mode_t allowed;  // the permission bits the file may have
    bool record;     // written from the description, without fendo's changes kept
};

// fendo.nod holds the nodes' passwords: others may not read it. A new one gets 0640
// (less the umask); a rewritten one keeps its mode, less any bit beyond 0640.
constexpr mode_t NODE_FILE_PERMS = 0640;

// The records of the build go last, so that a build cut short before them leaves the records
// of the build before: a change of that build then looks made on both sides, never lost.
constexpr Database DATABASES[] = {
    {CONFIG_FILE, write_config, 07777, false},
    {NODE_FILE, write_nodes, NODE_FILE_PERMS, false},
    {AREA_FILE, write_areas, 07777, false},
    {BUILD_RECORD_FILE, write_areas, 07777, true},
    {BUILD_NODE_RECORD_FILE, write_nodes, NODE_FILE_PERMS, true},
};

void report_failure(const std::string& path)
{
    std::fprintf(stderr, "fendocfg: cannot write %s: %s\n", path.c_str(),
                 errno ? std::strerror(errno) : "write error");
}

}  // namespace

int write_databases(const std::string& dir, const NodeDescription& desc)
{
    return write_databases(dir, desc, desc);
}

int write_databases(const std::string& dir, const NodeDescription& desc,
                    const NodeDescription& described)
{
    std::vector<std::unique_ptr<ReplacementFile>> files;
    for (const Database& db : DATABASES) {
        std::string path = database_path(dir, db.name);
        errno = 0;
        auto file =
            std::make_unique<ReplacementFile>(path, "wb", Replacing::linked_file, db.allowed);
        if (!file->ok() || !db.write(file->get(), db.record ? described : desc) ||
            std::fflush(file->get()) != 0 || std::ferror(file->get())) {
            report_failure(path);
            return 0;
        }
        files.push_back(std::move(file));
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        errno = 0;
        if (!files[i]->commit()) {
            report_failure(database_path(dir, DATABASES[i].name));
            for (std::size_t k = 0; k < i; ++k)
                std::fprintf(stderr, "fendocfg: %s was replaced already\n",
                             database_path(dir, DATABASES[k].name).c_str());
            return 0;
        }
    }
    return 1;
}

void remove_build_leftovers(const std::string& dir)
{
    for (const Database& db : DATABASES)
        remove_replacement_leftovers(database_path(dir, db.name), Replacing::linked_file);
}
