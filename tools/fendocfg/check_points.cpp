// Checking the point directories of the connected points.
#include "check_points.h"

#include <map>

#include "address_text.h"
#include "check_paths.h"
#include "core/address_list.h"
#include "core/config.h"
#include "dosfs/dos_resolve.h"
#include "outbound/outbound_dir.h"
#include "system/fixed_field.h"

void check_point_directories(const AreaRecord* areas, std::vector<std::string>& warnings)
{
    if (cf.outbound_type != OUTBOUND_FLOW_FILES || !cf.domains)
        return;
    // Each point once, with the first area that lists it, in the order of the areas.
    std::map<std::string, std::string> seen;
    for (const AreaRecord* area = areas; area; area = area->next) {
        Address addr;
        for (Address* a = first_addr_in_list(area->connected, &addr); a;
             a = next_addr_in_list(area->connected, &addr)) {
            if (a->point <= 0)
                continue;
            std::string text = address_text(*a);
            // The point is entered before its directory is looked up, so a point listed again
            // costs no second lookup, whatever the first one found.
            if (!seen.emplace(text, std::string(field_text(area->name))).second)
                continue;
            // The tests below depend on their order: find_out_direct fills `dir`, dos_is_dir looks
            // at it, and only then is the point's own directory sought.
            char dir[OUTBOUND_PATH_MAX];
            // A missing zone outbound is check_domain_outbounds' to name.
            if (!find_out_direct(a, dir) || !dos_is_dir(dir) || find_point_direct(a, dir))
                continue;
            char point_dir[OUTBOUND_PATH_MAX];
            // `dir` must still hold the zone outbound after find_point_direct has returned zero,
            // since the path to report is built from it. Net 2480, node 112 gives the name
            // 09b00070.pnt; the casts keep each number within four hex digits.
            node_file_path(point_dir, dir, static_cast<uint16_t>(a->net),
                           static_cast<uint16_t>(a->node), ".pnt");
            warnings.push_back("point " + text + " (connected to area " +
                               std::string(field_text(area->name)) + ") has no directory " +
                               quoted_path(named_path(point_dir)) +
                               ": create it (fendo also creates it with the first file it sends "
                               "to the point)");
        }
    }
}
