#include "maint/holding_clean.h"

#include <string_view>
#include <vector>

#include "core/config.h"
#include "dosfs/dos_file.h"
#include "dosfs/dos_path.h"
#include "dosfs/find.h"
#include "maint/maint_failure.h"
#include "maint/pending_sends.h"
#include "screen/window_output.h"
#include "system/char_case.h"
#include "system/shown_text.h"

namespace {

bool has_tic_extension(std::string_view name)
{
    size_t dot = name.rfind('.');
    return dot != std::string_view::npos && same_text_any_case(name.substr(dot), ".TIC");
}

// The ordinary files of the holding directory, apart from TICs.
std::vector<std::string> holding_files()
{
    std::vector<std::string> names;
    char pattern[256];
    dircat(pattern, cf.holding_dir, "*.*");
    FindRecord rec;
    for (int rc = tmlFindFirst(pattern, &rec, TML_FIND_FILES | TML_FIND_NAMES); rc == 0;
         rc = tmlFindNext(&rec))
        if (!has_tic_extension(rec.name))
            names.push_back(rec.name);
    return names;
}

}  // namespace

bool check_if_sent(const std::string& name, const PendingSends& pending)
{
    if (pending.still_to_send(name))
        return false;
    winPrintf("  \xFE Deleting file : %s\n", shown_text(name).c_str());
    char path[512];
    dircat(path, cf.holding_dir, name.c_str());
    if (dos_remove(path) == 0)
        return true;
    report_kept("delete", path);
    return false;
}

void clean_holding_dir()
{
    winPrintf("\n  \xFE Checking outbound holding area for unwanted files\n");
    std::vector<std::string> names = holding_files();
    if (names.empty())
        return;
    PendingSends pending;
    if (!pending.complete())
        winPrintf("  \xFE Keeping every file: not all that is still to be sent could be read\n");
    for (const std::string& name : names)
        check_if_sent(name, pending);
}
