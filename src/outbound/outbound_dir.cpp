// Finding the outbound and point directories of a system.
#include "outbound/outbound_dir.h"

#include <cstdio>
#include <string_view>

#include "core/config.h"
#include "dosfs/dos_entries.h"
#include "dosfs/dos_path.h"
#include "dosfs/find.h"
#include "screen/window_output.h"
#include "system/fixed_field.h"

namespace {

// True when a directory or file of that name exists (any letter case).
bool entry_exists(const char* path)
{
    FindRecord rec;
    return tmlFindFirst(path, &rec, TML_FIND_DIRS) == 0;
}

}  // namespace

std::string zone_ending(int16_t zone)
{
    char ending[8];
    std::snprintf(ending, sizeof ending, ".%03x",
                  static_cast<unsigned>(static_cast<uint16_t>(zone)));
    return ending;
}

void zone_outbound(char (&out)[OUTBOUND_PATH_MAX], const DomainRecord& domain, int16_t zone)
{
    std::string_view dir = field_text(domain.outbound);
    std::snprintf(out, sizeof out, "%.*s%s", static_cast<int>(dir.size()), dir.data(),
                  zone_ending(zone).c_str());
}

int find_out_direct(const Address* address, char (&out)[OUTBOUND_PATH_MAX])
{
    const DomainRecord* first = cf.domains;
    // A zone match with the first record settles it before the address's domain is read, and the
    // directory is not tested for existence.
    if (first->zone == address->zone) {
        set_field(out, field_text(first->outbound));
        return 1;
    }
    std::string_view domain = field_text(address->domain);
    if (!domain.empty()) {
        for (const DomainRecord* d = first->next; d; d = d->next) {
            if (field_text(d->name) == domain) {
                zone_outbound(out, *d, address->zone);
                // On 0, `out` has already been overwritten with the missing directory's name.
                return entry_exists(out) ? 1 : 0;
            }
        }
        return 0;
    }
    for (const DomainRecord* d = first; d; d = d->next) {
        zone_outbound(out, *d, address->zone);
        if (entry_exists(out))
            return 1;
    }
    // None exists: the last candidate stays, and the open of the flow file there reports it.
    return 1;
}

int find_point_direct(const Address* address, char (&dir)[OUTBOUND_PATH_MAX])
{
    // The name is built apart from `dir`, which is its input and has to survive when nothing is
    // found. Net 280, node 5000 gives "01181388.pnt".
    char candidate[OUTBOUND_PATH_MAX];
    node_file_path(candidate, dir, static_cast<uint16_t>(address->net),
                   static_cast<uint16_t>(address->node), ".pnt");
    if (!entry_exists(candidate))
        return 0;
    set_field(dir, candidate);
    return 1;
}

int make_point_direct(const Address* address, char (&dir)[OUTBOUND_PATH_MAX])
{
    char point_dir[OUTBOUND_PATH_MAX];
    node_file_path(point_dir, dir, static_cast<uint16_t>(address->net),
                   static_cast<uint16_t>(address->node), ".pnt");
    if (dos_mkdir(point_dir) != 0)
        return 0;
    set_field(dir, point_dir);
    return 1;
}

int find_node_files(const Address* address, NodeFiles* files)
{
    if (!find_out_direct(address, files->dir)) {
        winPrintf("Couldn't open attach directory!\n");
        return 0;
    }
    if (address->point == 0) {
        files->high = static_cast<uint16_t>(address->net);
        files->low = static_cast<uint16_t>(address->node);
        return 1;
    }
    // A point's directory is made with the first file sent to it, as binkd makes it; only
    // within an outbound that exists, since a missing outbound is the sysop's to create.
    if (!find_point_direct(address, files->dir) &&
        (!entry_exists(files->dir) || !make_point_direct(address, files->dir))) {
        winPrintf("Couldn't open point directory\n");
        return 0;
    }
    files->high = 0;
    files->low = static_cast<uint16_t>(address->point);
    return 1;
}

char* node_file_path(char (&dest)[OUTBOUND_PATH_MAX], const char* dir, uint16_t high, uint16_t low,
                     const char* ext)
{
    // Two 16-bit numbers take at most eight hex digits, which leaves 23 characters for `ext`; a
    // longer one would be cut.
    char name[32];
    std::snprintf(name, sizeof name, "%04x%04x%s", high, low, ext);
    return dircat(dest, dir, name);
}
