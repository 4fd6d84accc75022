// Merging fendo's changes of fendo.are into the areas of a new build.
#include "area_merge.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <set>

#include "address_text.h"
#include "system/fixed_field.h"

namespace {

// The settings of an area as fendo holds them: its text fields terminated.
AreaFileRecord settings_of(const AreaFileRecord& record)
{
    // Works on a copy, so the record that merge_area writes out later keeps its bytes as they were
    // stored.
    AreaFileRecord settings = record;
    terminate_field(settings.name);
    terminate_field(settings.secondary);
    terminate_field(settings.description);
    terminate_field(settings.directory);
    terminate_field(settings.list_template);
    terminate_field(settings.list_name);
    return settings;
}

// Compares the whole record byte by byte, so a field added to AreaFileRecord counts as a setting
// without a change here. The connected systems lie outside the record and are compared apart from
// it.
bool same_settings(const AreaFileRecord& a, const AreaFileRecord& b)
{
    AreaFileRecord x = settings_of(a);
    AreaFileRecord y = settings_of(b);
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// The tag is the key under which the versions are matched, byte for byte: tags that differ only in
// case are two areas.
std::string tag_of(const AreaDescription& area)
{
    AreaFileRecord settings = settings_of(area.record);
    return std::string(field_text(settings.name));
}

// A system by its numbers: zone, net, node and point.
using System = uint64_t;

System system_of(const Address& a)
{
    // Each number gets 16 bits of its own. The cast to uint16_t comes first because a negative
    // number would otherwise be sign-extended over the fields above it: -1 becomes 0xFFFF. 2:280/3
    // gives 0x0002011800030000. The domain is not in the key, so addresses that differ only in it
    // are one system.
    return static_cast<uint64_t>(static_cast<uint16_t>(a.zone)) << 48 |
           static_cast<uint64_t>(static_cast<uint16_t>(a.net)) << 32 |
           static_cast<uint64_t>(static_cast<uint16_t>(a.node)) << 16 |
           static_cast<uint16_t>(a.point);
}

std::set<System> systems_of(const std::vector<Address>& list)
{
    std::set<System> systems;
    for (const Address& a : list)
        systems.insert(system_of(a));
    return systems;
}

// The systems are compared as sets, so a connected list in another order is no change.
bool same_area(const AreaDescription& a, const AreaDescription& b)
{
    return same_settings(a.record, b.record) && systems_of(a.connected) == systems_of(b.connected);
}

// The areas of one version by tag.
using Index = std::map<std::string, const AreaDescription*>;

Index index_of(const std::vector<AreaDescription>& areas)
{
    Index index;
    // emplace leaves an existing entry alone, so of two areas with one tag the first is found. The
    // index points into `areas`, which must outlive it and not be resized meanwhile.
    for (const AreaDescription& area : areas)
        index.emplace(tag_of(area), &area);
    return index;
}

const AreaDescription* find(const Index& index, const std::string& tag)
{
    auto found = index.find(tag);
    return found == index.end() ? nullptr : found->second;
}

// The systems of `list` that `others` lacks, in list order.
std::vector<Address> missing_from(const std::vector<Address>& list, const std::set<System>& others)
{
    std::vector<Address> missing;
    for (const Address& a : list)
        if (!others.count(system_of(a)))
            missing.push_back(a);
    return missing;
}

std::string joined(const std::vector<Address>& list)
{
    std::string text;
    for (const Address& a : list)
        text += (text.empty() ? "" : " ") + address_text(a);
    return text;
}

// What changed from `from` to `to`: "settings changed, 2:280/5 connected, 2:280/3
// disconnected".
std::string change_text(const AreaDescription& from, const AreaDescription& to)
{
    // Empty when nothing but the order of the systems differs; merge_area therefore asks for this
    // text only after same_area has said no.
    std::string text = same_settings(from.record, to.record) ? "" : "settings changed";
    auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    for (const Address& a : missing_from(to.connected, systems_of(from.connected)))
        add(address_text(a) + " connected");
    for (const Address& a : missing_from(from.connected, systems_of(to.connected)))
        add(address_text(a) + " disconnected");
    return text;
}

// An area that is in all three versions: the described one with fendo's connections and
// disconnections; fendo's settings only when the description left them as they were.
AreaDescription merged_area(const AreaDescription& built, const AreaDescription& current,
                            const AreaDescription& described, const std::string& area,
                            const std::string& source, AreaMerge& out)
{
    AreaDescription merged = described;
    // The second test lets an identical change on both sides pass without a line, as the
    // description already holds it.
    if (!same_settings(current.record, built.record) &&
        !same_settings(current.record, described.record)) {
        if (same_settings(described.record, built.record)) {
            merged.record = current.record;
            out.kept.push_back(area + "settings changed");
        } else {
            // The area is still returned, with the description's settings and the merged systems;
            // only this line tells that fendo's settings are not in it.
            out.conflicts.push_back(area + "fendo and " + source +
                                    " both changed its settings since the last build; to keep "
                                    "fendo's, give " +
                                    source + " the settings that `fendocfg dump` prints");
        }
    }
    const std::set<System> was = systems_of(built.connected);
    const std::set<System> now = systems_of(current.connected);
    const std::set<System> wanted = systems_of(described.connected);
    // The list is rebuilt in two passes. With 3 and 4 built, 3 and 5 current, and 3, 4 and 6
    // described, the first pass drops 4 and keeps 3 and 6, the second adds 5: the result is 3, 6,
    // 5.
    merged.connected.clear();
    for (const Address& a : described.connected) {
        // A system missing from `now` counts as disconnected by fendo only if it was built in;
        // otherwise the description has just added it.
        if (was.count(system_of(a)) && !now.count(system_of(a)))
            out.kept.push_back(area + address_text(a) + " disconnected");
        else
            merged.connected.push_back(a);
    }
    for (const Address& a : current.connected) {
        // One that was built in but is no longer wanted was removed by the description and stays
        // out. One that is wanted was handled by the first pass and would be doubled here.
        if (!was.count(system_of(a)) && !wanted.count(system_of(a))) {
            merged.connected.push_back(a);
            out.kept.push_back(area + address_text(a) + " connected");
        }
    }
    return merged;
}

// The area `tag` of the three versions (null where a version lacks it) into `out`.
void merge_area(const std::string& tag, const AreaDescription* built,
                const AreaDescription* current, const AreaDescription* described,
                const std::string& source, AreaMerge& out)
{
    const std::string area = "area " + tag + ": ";
    // The order of the branches matters: each later one relies on the earlier ones having failed,
    // so `described && built` below implies that fendo no longer has the area.
    if (described && current && built) {
        out.areas.push_back(merged_area(*built, *current, *described, area, source, out));
    } else if (described && current) {  // created on both sides
        // With no built version, a system found on one side only cannot be told from a
        // disconnection, so the systems of both sides are joined.
        AreaDescription merged = *described;
        for (const Address& a :
             missing_from(current->connected, systems_of(described->connected))) {
            merged.connected.push_back(a);
            out.kept.push_back(area + address_text(a) + " connected");
        }
        // Differing settings are no conflict here: the description's are taken, and the line in
        // `kept` says so.
        if (!same_settings(described->record, current->record))
            out.kept.push_back(area + "created, with the settings of " + source);
        out.areas.push_back(merged);
    } else if (described && built) {  // deleted by fendo
        // Neither outcome adds the area to out.areas; a description that still equals the last
        // build just has not followed the deletion.
        if (same_area(*described, *built))
            out.kept.push_back(area + "deleted");
        else
            out.conflicts.push_back(area + "fendo deleted it since the last build, but " + source +
                                    " changes it (" + change_text(*built, *described) +
                                    "); to keep the deletion, take the area out of " + source);
    } else if (described) {
        out.areas.push_back(*described);
    } else if (current && built) {  // removed from the description
        // An area that fendo left alone since the last build goes without a line.
        if (!same_area(*current, *built))
            out.conflicts.push_back(
                area + source + " removes it, but fendo changed it since the last build (" +
                change_text(*built, *current) + "); to keep the area, put it back into " + source +
                " as `fendocfg dump` prints it");
    } else if (current) {  // created by fendo
        out.areas.push_back(*current);
        out.kept.push_back(
            area + "created" +
            (current->connected.empty() ? "" : ", connected to " + joined(current->connected)));
    }
}

}  // namespace

AreaMerge merge_areas(const std::vector<AreaDescription>& built,
                      const std::vector<AreaDescription>& current,
                      const std::vector<AreaDescription>& described, const std::string& source)
{
    const Index was = index_of(built);
    const Index now = index_of(current);
    const Index wanted = index_of(described);
    AreaMerge out;
    // Runs over the description first, which gives out.areas its order; the second loop appends
    // what only fendo has.
    for (const AreaDescription& area : described) {
        std::string tag = tag_of(area);
        merge_area(tag, find(was, tag), find(now, tag), &area, source, out);
    }
    for (const AreaDescription& area : current) {
        std::string tag = tag_of(area);
        // Tags in the description were merged above and would be written twice. A tag found only
        // in `built` is reached by neither loop: both sides deleted it, so there is nothing to
        // report.
        if (!find(wanted, tag))
            merge_area(tag, find(was, tag), &area, nullptr, source, out);
    }
    return out;
}

// With two versions nobody can tell which side made a change, so differences are only listed and
// nothing is merged: first in the description's order, then the areas that only `current` has.
std::vector<std::string> area_differences(const std::vector<AreaDescription>& current,
                                          const std::vector<AreaDescription>& described,
                                          const std::string& source)
{
    const Index now = index_of(current);
    const Index wanted = index_of(described);
    std::vector<std::string> out;
    for (const AreaDescription& area : described) {
        std::string tag = tag_of(area);
        const std::string prefix = "area " + tag + ": ";
        const AreaDescription* stored = find(now, tag);
        if (!stored) {
            out.push_back(prefix + "in " + source + " only");
            // There is no stored area to compare with, and the lines below dereference `stored`.
            continue;
        }
        if (!same_settings(stored->record, area.record))
            out.push_back(prefix + "the settings differ");
        for (const Address& a : missing_from(stored->connected, systems_of(area.connected)))
            out.push_back(prefix + address_text(a) + " is connected in fendo.are only");
        for (const Address& a : missing_from(area.connected, systems_of(stored->connected)))
            out.push_back(prefix + address_text(a) + " is connected in " + source + " only");
    }
    for (const AreaDescription& area : current)
        if (!find(wanted, tag_of(area)))
            out.push_back("area " + tag_of(area) + ": in fendo.are only");
    return out;
}
