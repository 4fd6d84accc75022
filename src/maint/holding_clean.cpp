/*
 * Clears the holding directory of files that are no longer waiting to be sent. clean_holding_dir
 * lists the candidates, builds one PendingSends and puts each name to check_if_sent, which asks it
 * before deleting.
 */
#include "maint/holding_clean.h"

#include <string_view>
#include <vector>

#include "core/config.h"
#include "dosfs/dos_entries.h"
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
    // The dot belongs to the compared part, so "A.B.tic" is a TIC and a plain "TIC" is not.
    size_t dot = name.rfind('.');
    return dot != std::string_view::npos && same_text_any_case(name.substr(dot), ".TIC");
}

// The ordinary files of the holding directory, apart from TICs.
std::vector<std::string> holding_files()
{
    std::vector<std::string> names;
    for (std::string& name : find_file_names(cf.holding_dir, "*.*"))
        if (!has_tic_extension(name.c_str()))
            names.push_back(std::move(name));
    return names;
}

}  // namespace

bool check_if_sent(const std::string& name, const PendingSends& pending)
{
    if (pending.still_to_send(name))
        return false;
    winPrintf("  \xFE Deleting file : %s\n", shown_text(name).c_str());
    std::string path = path_joined(cf.holding_dir, name);
    if (dos_remove(path) == 0)
        return true;
    report_kept("delete", path);
    return false;
}

int clean_holding_dir()
{
    winPrintf("\n  \xFE Checking outbound holding area for unwanted files\n");
    std::vector<std::string> names = holding_files();
    if (names.empty())
        return 0;
    // Built only once there is a file to check, since its constructor does all the reading.
    PendingSends pending;
    // The loop below still runs, but still_to_send is then true for each name, so the result is 0.
    if (!pending.complete())
        winPrintf("  \xFE Keeping every file: not all that is still to be sent could be read\n");
    int deleted = 0;
    for (const std::string& name : names)
        deleted += check_if_sent(name, pending);
    return deleted;
}
