/*
 * Shortens each dupe file by the limits of the area that owns it, or deletes the file when no area
 * does. One owner index and one time value serve the whole pass, so each file is judged against
 * the same moment. An owned file is loaded, cut by age, then by number, and written back. A file
 * that fails is reported and the loop goes on with the next.
 */
#include "maint/dupe_pack.h"

#include <ctime>
#include <string>
#include <vector>

#include "core/area.h"
#include "core/config.h"
#include "dosfs/dos_entries.h"
#include "dosfs/dos_path.h"
#include "dosfs/find.h"
#include "dupe/dupe_list.h"
#include "maint/dupe_limits.h"
#include "maint/dupe_owner.h"
#include "maint/maint_failure.h"
#include "screen/window_output.h"
#include "system/counted.h"
#include "system/shown_text.h"

namespace {

// How many entries the list that begins at `list` holds.
long long entries_in(const DupeEntry* list)
{
    long long count = 0;
    for (; list; list = list->next)
        ++count;
    return count;
}

void delete_dupe_file(const std::string& tag, const std::string& path)
{
    winPrintf("  \xFE Deleting out of date dupe file for area %s\n", shown_text(tag).c_str());
    if (dos_remove(path) != 0)
        report_kept("delete", path);
}

void pack_dupe_file(const std::string& tag, const std::string& path, const AreaRecord* area,
                    std::time_t now)
{
    winPrintf("  \xFE Processing area %s", shown_text(tag).c_str());
    bool unreadable = false;
    DupeEntry* list = load_dupes(path, &unreadable);
    // Leaving here keeps write_dupes from replacing the file with whatever list a failed load gave
    // back.
    if (unreadable) {
        report_kept("read", path);
        return;
    }
    // Counted now because the two packs release what they drop: 100 entries losing 30 by age and
    // 20 by number are shown as 50 dropped, 50 kept.
    long long before = entries_in(list);
    winPrintf(", (age)");
    list = age_pack(list, area, now);
    winPrintf(", (number)");
    list = number_pack(list, area);
    winPrintf(", (writing) - ");
    long long kept = entries_in(list);
    if (!write_dupes(list, path)) {
        report_kept("write", path);
        return;
    }
    winPrintf(" Done!\n    %s dropped, %lld kept\n",
              counted(before - kept, "entry", "entries").c_str(), kept);
}

}  // namespace

void dupe_pack()
{
    // The names of the dupe files, read before any is changed.
    std::vector<std::string> names = find_file_names(cf.dupe_dir, "*.DUP");
    if (names.empty()) {
        winPrintf("\n  No dupe files to process\n\n");
        return;
    }
    DupeOwners owners(areas);
    std::time_t now = std::time(nullptr);
    for (const std::string& name : names) {
        // Only the last extension goes: "A.B.DUP" gives the tag "A.B".
        std::string tag = name.substr(0, name.rfind('.'));
        std::string path = path_joined(cf.dupe_dir, name);
        if (const AreaRecord* area = owners.owner(tag))
            pack_dupe_file(tag, path, area, now);
        else
            delete_dupe_file(tag, path);
    }
}
