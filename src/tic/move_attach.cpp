#include "tic/move_attach.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "core/config.h"
#include "dosfs/dos_path.h"
#include "dosfs/dos_resolve.h"
#include "dosfs/replacement_file.h"
#include "listing/file_list.h"
#include "listing/ra_database.h"
#include "listing/template.h"
#include "log/error.h"
#include "log/log.h"
#include "screen/window_output.h"
#include "system/char_case.h"
#include "system/fixed_field.h"
#include "tic/int_copy.h"
#include "tic/write_failure.h"

namespace {

// Logs (and, when `show`, prints) that `dest` exists already and may not be replaced.
void report_exists(const char* dest, bool show)
{
    std::string text = "Error - File " + shown_path(dest) + " already exists";
    if (show)
        winPrintf("    %s\n", text.c_str());
    log_print(text.c_str(), LOG_ERROR);
    err = ERR_MOVE;
}

// Moves the file from the inbound directory to the toss's destination. When resuming, a file
// that has left the inbound and is at the destination was moved by the earlier run. Returns
// true when it is in place.
bool place_file(const TicFile* tic, const AreaRecord* area, const TossProgress& toss, bool resuming)
{
    std::string source = path_joined(cf.inbound_dir, tic->full_file_name);
    // A new toss has just found the file there.
    bool in_inbound = !resuming || dos_exists(source);
    DosPath target = resuming ? dos_lookup(toss.dest) : toss.target;
    // A copy across file systems that the earlier run began left its temporary file.
    if (resuming)
        remove_replacement_leftovers(toss.dest, Replacing::name);
    if (!in_inbound && resuming && target.exists)
        return true;
    if (!in_inbound) {
        winPrintf("%s does not exist", shown_path(source).c_str());
        err = ERR_NO_FILE;
        set_field(alt_errstr, tic->full_file_name);
        return false;
    }
    winPrintf("    Moving to : %s\n", shown_path(toss.dest).c_str());
    if (!int_copy(source.c_str(), target)) {
        err = ERR_MOVE;
        set_field(alt_errstr, "Unable to move to " + std::string(field_text(area->directory)));
        return false;
    }
    return true;
}

// Enters the placed file in the area's list (an older entry of its name leaves FILES.BBS
// first) and RA database. Returns 1, or -1 when the list could not be written (reported).
int list_file(TicFile* tic, AreaRecord* area, const TossProgress& toss, bool resuming)
{
    std::string list_path = file_list_path(area);
    // A file named like the list has replaced it; entering it would write into the file.
    if (same_text_any_case(path_name(list_path), tic->full_file_name) &&
        dos_resolve(list_path) == dos_resolve(toss.dest))
        return 1;
    // So did a rewrite of the list that it began.
    if (resuming)
        remove_replacement_leftovers(list_path);
    if (!(resuming && file_list_holds(list_path, toss.entry))) {
        bool removed = !((resuming || toss.target.exists) && is_files_bbs(area->list_name)) ||
                       file_list_remove(list_path, tic->full_file_name.c_str(),
                                        has_long_desc_field(field_text(area->list_template)));
        if (!removed || !file_list_append(list_path, toss.entry)) {
            toss_write_failed("Unable to write " + shown_path(list_path), errno);
            return -1;
        }
    }
    if (toss.has_ra) {
        if (resuming)
            ra_database_cut(area, toss.ra);
        appendFilesBaseRA(tic, area);
    }
    return 1;
}

}  // namespace

int choose_destination(TicFile* tic, AreaRecord* area, TossProgress* toss)
{
    if (area->passthru) {
        winPrintf("    Area is passthru\n");
        std::string dest = path_joined(cf.holding_dir, tic->full_file_name);
        toss->target = dos_lookup(dest);
        if (toss->target.exists) {
            report_exists(dest.c_str(), true);
            return 0;
        }
        toss->dest = dest;
        return 1;
    }
    std::string dest = path_joined(field_text(area->directory), tic->full_file_name);
    toss->target = dos_lookup(dest);
    if (toss->target.exists && !area->replace_ok) {
        report_exists(dest.c_str(), false);
        return 0;
    }
    toss->dest = dest;
    translate_list_entry(field_text(area->list_template), tic, area, &toss->entry);
    toss->has_ra = uses_ra_database(area) && ra_database_takes(tic);
    if (toss->has_ra)
        toss->ra = ra_database_sizes(area);
    return 1;
}

int move_attach(TicFile* tic, AreaRecord* area, const TossProgress& toss, bool resuming)
{
    if (!place_file(tic, area, toss, resuming))
        return 0;
    if (area->passthru)
        return 1;
    return list_file(tic, area, toss, resuming);
}
