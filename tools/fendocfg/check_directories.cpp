// Checking the directories of a node.
#include "check_directories.h"

#include <map>
#include <string_view>

#include "check_paths.h"
#include "core/config.h"
#include "outbound/outbound_dir.h"
#include "system/char_case.h"
#include "system/fixed_field.h"

namespace {

// Collects warnings about the directories a node uses and carries on after each one, so a single
// run reports them all. The configuration, the domain outbounds and the areas have a function
// each, and all three pass their paths to check_directory, which handles an unset path itself and
// leaves the rest to directory_problem. The first two read the global cf, which must be loaded
// before they are called. The area check also remembers the directories it has seen, to find areas
// that share one.
struct ConfigDirectory {
    const char* key;
    const char* path;
    bool needed;  // fendo's start-up check looks for it
};

// Warns about `path`, the directory of `subject`: not set (when it is needed, that is, fendo's
// start-up check looks for it) or not usable.
void check_directory(const std::string& subject, std::string_view path, bool needed,
                     std::vector<std::string>& warnings)
{
    if (path.empty()) {
        if (needed)
            warnings.push_back(subject + " is not set: set it to a directory fendo may write to");
        return;
    }
    // `needed` also decides whether a separator at the end of the path is a problem.
    if (auto problem = directory_problem(std::string(path), needed))
        warnings.push_back(path_warning(subject, std::string(path), *problem));
}

std::string domain_subject(const DomainRecord& domain)
{
    return "domain " + std::string(field_text(domain.name)) + " (zone " +
           std::to_string(domain.zone) + ") outbound";
}

}  // namespace

void check_config_directories(std::vector<std::string>& warnings)
{
    // ra_dir is the one optional entry: it may be empty, but once set it must be an existing
    // directory that can be written to.
    const ConfigDirectory dirs[] = {
        {"tic_out_dir", cf.tic_out_dir, true},
        {"inbound_dir", cf.inbound_dir, true},
        {"new_area_dir", cf.new_area_dir, true},
        {"netmail_dir", cf.netmail_dir, true},
        {"dupe_dir", cf.dupe_dir, true},
        {"holding_dir", cf.holding_dir, true},
        {"ra_dir", cf.ra_dir, false},
    };
    for (const ConfigDirectory& dir : dirs)
        check_directory(std::string("config.") + dir.key, dir.path, dir.needed, warnings);
    if (std::string log(field_text(cf.log_path)); !log.empty())
        if (auto problem = appendable_file_problem(log))
            warnings.push_back(path_warning("config.log_path", log, *problem));

    // Both a null list and one without a first element count as empty; main_aka only receives the
    // element and is not used further.
    Address main_aka;
    if (!cf.akas || !first_addr_in_list(cf.akas, &main_aka))
        warnings.push_back("config.akas is empty: give the node's addresses, the main one first");
    if (cf.outbound_type == OUTBOUND_FLOW_FILES && !cf.domains)
        warnings.push_back(
            "config.outbound_type is 1 (flow files) but there is no [[domain]]: add one with "
            "the main zone and its outbound directory");
}

void check_domain_outbounds(std::vector<std::string>& warnings)
{
    if (cf.outbound_type != OUTBOUND_FLOW_FILES || !cf.domains)
        return;
    // The return above ensures that there is a first record here. Its outbound is checked as
    // stored, while the loop builds the path of each later record with zone_outbound.
    check_directory(domain_subject(*cf.domains), field_text(cf.domains->outbound), true, warnings);
    for (const DomainRecord* d = cf.domains->next; d; d = d->next) {
        std::string name(field_text(d->name));
        if (name != lower_text(name))
            warnings.push_back("domain " + name +
                               ": addresses hold their domain in lower case, so fendo never "
                               "takes this record for theirs: write the name in lower case");
        char zone_dir[OUTBOUND_PATH_MAX];
        zone_outbound(zone_dir, *d, d->zone);
        check_directory(domain_subject(*d), zone_dir, true, warnings);
    }
}

void check_area_directories(const AreaRecord* areas, std::vector<std::string>& warnings)
{
    // The keys come from directory_key, so two spellings of one directory, such as "areas/misc/"
    // and "areas/misc", meet in the same entry.
    std::map<std::string, const AreaRecord*> owners;  // directory key -> first area
    for (const AreaRecord* area = areas; area; area = area->next) {
        if (area->passthru)
            continue;
        std::string name(field_text(area->name));
        std::string dir(field_text(area->directory));
        if (dir.empty()) {
            warnings.push_back("area " + name +
                               " has no directory: set one (fendo would store its files in the "
                               "node directory)");
            // Leaving here keeps the empty path out of the map, so two areas without a directory
            // are not reported as sharing one.
            continue;
        }
        // The path is not empty at this point, so passing false only allows a separator at its
        // end.
        check_directory("area " + name + " directory", dir, false, warnings);
        // emplace leaves an existing entry alone, so a third area with the same directory is
        // reported against the first one, not the second.
        auto [owner, first] = owners.emplace(directory_key(dir), area);
        if (!first)
            warnings.push_back("areas " + std::string(field_text(owner->second->name)) + " (" +
                               quoted_path(std::string(field_text(owner->second->directory))) +
                               ") and " + name + " (" + quoted_path(dir) +
                               ") share one directory: give each area a directory of its own");
    }
}
