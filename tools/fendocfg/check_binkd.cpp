// Comparing Fendo's outbound with binkd's domain lines.
#include "check_binkd.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "check_paths.h"
#include "core/config.h"
#include "outbound/outbound_dir.h"
#include "system/char_case.h"
#include "system/fixed_field.h"

namespace {

// A binkd domain line: `domain name base default_zone`, or `domain name alias-for alias`.
struct BinkdLine {
    std::string name;
    std::string base;  // as the file system names it
    int default_zone;
    std::string alias;  // the domain it is an alias for; "" for none

    std::string text() const
    {
        if (!alias.empty())
            return "domain " + name + " alias-for " + alias;
        return "domain " + name + " " + base + " " + std::to_string(default_zone);
    }
};

// The directory in which binkd looks for `zone` with `line`.
std::string binkd_zone_dir(const BinkdLine& line, int zone)
{
    return zone == line.default_zone ? line.base
                                     : line.base + zone_ending(static_cast<int16_t>(zone));
}

BinkdLine line_of(const DomainRecord& domain)
{
    return {std::string(field_text(domain.name)),
            named_path(std::string(field_text(domain.outbound))), domain.zone, ""};
}

// The line binkd has for the domain `name`: that of its first record, the first of all when
// that one has the name.
BinkdLine natural_line(std::string_view name)
{
    const DomainRecord* d = cf.domains;
    while (field_text(d->name) != name)
        d = d->next;
    return line_of(*d);
}

// Where Fendo writes the flow files of zone `zone` in the domain `name`.
std::string fendo_zone_dir(std::string_view name, int16_t zone)
{
    Address address{};
    address.zone = zone;
    set_field(address.domain, name);
    char out[OUTBOUND_PATH_MAX] = "";
    find_out_direct(&address, out);
    return named_path(out);
}

// A binkd line for the domain `name` that serves `zone` from `dir`: an alias of the main
// domain (when that has a name), else `dir` less its zone ending with the main zone as default,
// else `dir` itself with `zone` as default.
std::optional<BinkdLine> fitting_line(const std::string& name, int zone, const std::string& dir)
{
    BinkdLine main = line_of(*cf.domains);
    if (name == main.name)
        return std::nullopt;  // binkd has one line for it, the main one
    BinkdLine alias = main;
    alias.name = name;
    alias.alias = main.name;
    if (!main.name.empty() && binkd_zone_dir(alias, zone) == dir)
        return alias;
    std::string ending = zone_ending(static_cast<int16_t>(zone));
    if (zone != main.default_zone && dir.size() > ending.size() &&
        dir.compare(dir.size() - ending.size(), ending.size(), ending) == 0)
        return BinkdLine{name, dir.substr(0, dir.size() - ending.size()), main.default_zone, ""};
    return BinkdLine{name, dir, zone, ""};
}

}  // namespace

void check_binkd_domains(std::vector<std::string>& warnings)
{
    if (cf.outbound_type != OUTBOUND_FLOW_FILES || !cf.domains)
        return;
    for (const DomainRecord* d = cf.domains; d; d = d->next) {
        // A name in capitals matches no address (check_domain_outbounds says so).
        std::string name(field_text(d->name));
        if (name.empty() || name != lower_text(name))
            continue;
        std::string fendo_dir = fendo_zone_dir(name, d->zone);
        BinkdLine binkd = natural_line(name);
        std::string binkd_dir = binkd_zone_dir(binkd, d->zone);
        if (binkd_dir == fendo_dir)
            continue;
        std::string warning = "domain " + name + " (zone " + std::to_string(d->zone) +
                              "): Fendo writes its flow files to " + quoted_path(fendo_dir) +
                              ", but \"" + binkd.text() +
                              "\" in binkd.conf serves that zone from " + quoted_path(binkd_dir);
        if (auto line = fitting_line(name, d->zone, fendo_dir))
            warning += ": write \"" + line->text() + "\" there";
        else
            warning += ": give this record the outbound of the first domain record, " +
                       quoted_path(std::string(field_text(cf.domains->outbound)));
        warnings.push_back(warning);
    }
}
