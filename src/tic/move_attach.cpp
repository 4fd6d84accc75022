#include "tic/move_attach.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "core/config.h"
#include "dosfs/dos_file.h"
#include "dosfs/dos_path.h"
#include "listing/file_list.h"
#include "listing/ra_database.h"
#include "listing/template.h"
#include "log/error.h"
#include "log/log.h"
#include "screen/window_output.h"
#include "system/fixed_field.h"
#include "tic/int_copy.h"
#include "tic/toss.h"

namespace {

// Logs (and, when `show`, prints) that `dest` exists already and may not be replaced.
void report_exists(const char* dest, bool show)
{
    char text[TOSS_PATH_SIZE + 40];
    snprintf(text, sizeof text, "Error - File %s already exists", dest);
    if (show)
        winPrintf("    %s\n", text);
    log_print(text, LOG_ERROR);
    err = ERR_MOVE;
}

// True when entering `name` in the list may create the destination itself: the list file, or
// a file of the RA database, could have the destination's name.
bool listing_may_create(const AreaRecord* area, const std::string& list_path, const char* name)
{
    std::size_t cut = list_path.find_last_of("\\/");
    std::string_view list_name = std::string_view(list_path).substr(cut + 1);
    return uses_ra_database(area) || dos_name_equal(list_name, name);
}

// Enters the file in the list (and the RA database) of an ordinary area whose destination
// is `dest`, looked up in `target`. An existing destination is replaced only where the area
// allows it; its old entry then leaves FILES.BBS first. `target` is looked up again when the
// list step may have created it. Returns 1 when the file may be moved, 0 with `err` set.
int list_file(TicFile* tic, AreaRecord* area, const char* dest, DosPath* target)
{
    std::string entry;
    translate_line(field_text(area->list_template), tic, area, &entry);
    std::string list_path = file_list_path(area);

    if (target->exists) {
        if (!area->replace_ok) {
            report_exists(dest, false);
            return 0;
        }
        if (is_files_bbs(area->list_name))
            file_list_remove(list_path, tic->file_name);
        // The old file itself is replaced by the move, so it stays if the move fails.
    }
    if (!file_list_append(list_path, entry)) {
        err = ERR_OPEN;
        set_field(alt_errstr, "Unable to open " + list_path);
        return 0;
    }
    if (uses_ra_database(area))
        appendFilesBaseRA(tic, area);
    if (listing_may_create(area, list_path, tic->file_name))
        *target = dos_lookup(dest);
    return 1;
}

}  // namespace

void move_attach(TicFile* tic, AreaRecord* area, char* out_path)
{
    out_path[0] = '\0';
    char source[TOSS_PATH_SIZE];
    dircat(source, cf.inbound_dir, tic->file_name);
    if (!dos_exists(source)) {
        winPrintf("%s does not exist", source);
        err = ERR_NO_FILE;
        set_field(alt_errstr, tic->file_name);
        return;
    }

    // The destination is looked up once, for the checks and the move.
    char dest[TOSS_PATH_SIZE];
    DosPath target;
    if (area->passthru) {
        winPrintf("    Area is passthru\n");
        dircat(dest, cf.holding_dir, tic->file_name);
        target = dos_lookup(dest);
        if (target.exists) {
            report_exists(dest, true);
            return;
        }
    } else {
        dircat(dest, area->directory, tic->file_name);
        target = dos_lookup(dest);
        if (!list_file(tic, area, dest, &target))
            return;
    }

    winPrintf("    Moving to : %s\n", dest);
    if (!int_copy(source, target)) {
        err = ERR_MOVE;
        set_field(alt_errstr, "Unable to move to " + std::string(field_text(area->directory)));
        return;
    }
    snprintf(out_path, TOSS_PATH_SIZE, "%s", dest);
}
