#include "tic/process_tic.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/address_list.h"
#include "core/config.h"
#include "core/lookup.h"
#include "dosfs/dos_file_type.h"
#include "dosfs/dos_path.h"
#include "dosfs/dos_resolve.h"
#include "dupe/dupe_check.h"
#include "listing/file_list.h"
#include "log/error.h"
#include "log/log.h"
#include "report/report.h"
#include "screen/window_output.h"
#include "system/char_case.h"
#include "system/dos_time.h"
#include "system/fixed_field.h"
#include "system/shown_text.h"
#include "tic/create_area.h"
#include "tic/file_crc.h"
#include "tic/file_wait.h"
#include "tic/forward.h"
#include "tic/move_attach.h"
#include "tic/seen_systems.h"
#include "tic/send_signs.h"
#include "tic/tic_fail.h"
#include "tic/tic_name.h"
#include "tic/toss.h"
#include "tic/toss_progress.h"
#include "tic/write_failure.h"

namespace {

// Sets `code`, reports it and renames the TIC; the result of the failed check (0).
int fail(int16_t code, const char* tic_path)
{
    err = code;
    tic_fail(tic_path);
    return 0;
}

// Fails the TIC as a security failure whose error line names `cause`, the check that failed.
int fail_security(const std::string& cause, const char* tic_path)
{
    set_field(err_cause, cause);
    return fail(ERR_SECURITY, tic_path);
}

// The node's password and the TIC's PW line agree without regard to case; a PW value too
// long for its field never does.
bool password_ok(const NodeRecord* node, const TicFile* tic)
{
    if (tic->pw_cut)
        return false;
    std::string_view password = field_text(node->password);
    std::string_view pw = field_text(tic->pw);
    return same_text_any_case(password, pw);
}

// The sender's groups hold the area's group letter.
bool group_ok(const NodeRecord* node, const AreaRecord* area)
{
    return compare_security(field_text(node->groups), area->group);
}

// The TIC's sender is connected to the area.
bool sender_connected(const AreaRecord* area, const TicFile* tic)
{
    return area->connected && node_in_list(area->connected, &tic->from);
}

// The area takes files from the sender: it is connected to the area and has its group.
bool area_takes_sender(const AreaRecord* area, const NodeRecord* sender, const TicFile* tic)
{
    return sender_connected(area, tic) && group_ok(sender, area);
}

// Checks that the sender is a system of ours and that the TIC carries its password. Returns 1,
// or fail's 0 with the failed check named.
int check_sender(const NodeRecord* sender, const TicFile* tic, const char* tic_path)
{
    if (!sender) {
        char from[64];
        return fail_security("unknown system " + std::string(addr2str(from, &tic->from, 1)),
                             tic_path);
    }
    if (!password_ok(sender, tic))
        return fail_security("wrong password", tic_path);
    return 1;
}

// Checks that the area takes files from the sender. Returns 1, or fail's 0 with the failed
// check named.
int check_area_rights(const AreaRecord* area, const NodeRecord* sender, const TicFile* tic,
                      const char* tic_path)
{
    std::string tag(field_text(area->name));
    if (!sender_connected(area, tic))
        return fail_security("not connected to " + tag, tic_path);
    if (group_ok(sender, area))
        return 1;
    // An area made for a sender without groups has none: no letter to name.
    if (area->group <= ' ' || area->group >= 0x7F)
        return fail_security("area " + tag + " has no group", tic_path);
    return fail_security(std::string("group ") + area->group + " not allowed", tic_path);
}

// Looks the TIC's file up in the inbound directory (`path`) and takes its size (4 GiB and
// more as 0xFFFFFFFF) and DOS date and time from its stat. False when there is no such file; a
// name that is not a plain file name, and a link or anything else that is not itself a
// regular file, count as none.
bool find_inbound_file(TicFile* tic, const std::string& path)
{
    struct stat st;
    if (!is_plain_file_name(tic->full_file_name) || !dos_is_plain_file(path, &st))
        return false;
    tic->file_size = static_cast<int32_t>(dos_size_field(st.st_size));
    tic->file_time = pack_dos_time(st.st_mtime);
    return true;
}

// Compares the announced CRC with the file's, showing the result. A Crc value that is not a
// CRC never matches.
bool crc_ok(const TicFile* tic, const std::string& path)
{
    if (tic->crc_invalid)
        winPrintf("    Checking CRC : not a CRC - ");
    else
        winPrintf("    Checking CRC : %lX - ", static_cast<unsigned long>(tic->crc));
    // The size find_inbound_file took, unless it was too large for the field.
    uint32_t seen = static_cast<uint32_t>(tic->file_size);
    if (tic->crc_invalid || file_crc(path.c_str(), seen == 0xFFFFFFFFu ? 0 : seen) != tic->crc) {
        winPrintf("Error :-(\n");
        return false;
    }
    winPrintf("OK!\n");
    return true;
}

// The systems that the file of `area` goes to (see forward_walk), less those that the TIC's
// Seenby lines name when the configuration says so (see seen_systems.h).
std::vector<ForwardArea> toss_walk(const AreaRecord* area, const TicFile* tic)
{
    std::vector<ForwardArea> walk =
        forward_walk(area, tic->area_tag, &tic->from, tic->full_file_name);
    leave_out_seen_systems(&walk, tic);
    return walk;
}

// Plans the TIC of every system of `walk` that gets one: a name in tic_out_dir, not created
// yet; the systems go into `toss` in the order they are served.
void plan_sends(const std::vector<ForwardArea>& walk, TossProgress* toss)
{
    for (const ForwardArea& step : walk)
        for (const ForwardTarget& target : step.systems) {
            char tic[TOSS_PATH_SIZE] = "";
            // Without a free name none is planned; the TIC's writing then ends the run.
            if (!target.node->files_only)
                plan_tic_name(tic);
            toss->sends.push_back({step.tag, target.address_text, tic});
        }
}

// How a resumed toss serves `target` of the area whose TICs carry `tag`, from what the record
// and the disk say (see progress_judge). False when it was served.
bool resumed_plan(const std::string& tag, const ForwardTarget& target, SendPlan* plan)
{
    std::string tic;
    ProgressSent sent = progress_sent(tag, target.address_text, &tic);
    if (sent == ProgressSent::done)
        return false;
    const TossProgress* pending = progress_pending();
    bool recorded = progress_recorded(tag, target.address_text) != nullptr;
    if (pending->planned)
        *plan = {recorded, recorded ? tic : "", sent == ProgressSent::again};
    else if (sent == ProgressSent::again)
        *plan = {false, tic, true};
    return true;
}

// Forwards the placed file to every system of `walk`, in order: the area and the chain of its
// secondary areas; the TICs carry the tag of the area they are sent for. A fresh toss gives
// each system its TIC planned in `toss`; a resumed one serves only the systems that were not
// served. Returns false when a delivery failed (reported); the systems after it are not served.
bool forward_placed_file(TicFile* tic, const std::vector<ForwardArea>& walk,
                         const TossProgress& toss, bool resuming, HandedFile out_path)
{
    std::size_t planned = 0;
    for (std::size_t i = 0; i < walk.size(); ++i) {
        const ForwardArea& step = walk[i];
        if (i > 0) {
            set_field(tic->area_tag, step.tag);
            char text[64];
            snprintf(text, sizeof text, "Processing Secondary area %s", tic->area_tag);
            log_print(text, LOG_AREA);
            winPrintf("%s\n", text);
        }
        for (const ForwardTarget& target : step.systems) {
            SendPlan plan;
            if (resuming) {
                if (!resumed_plan(step.tag, target, &plan))
                    continue;
            } else if (planned < toss.sends.size()) {
                plan = {true, toss.sends[planned++].tic, false};
            }
            if (!deliver_to_system(tic, target.node, &target.address, out_path, plan))
                return false;
        }
    }
    return true;
}

// Decides, for a toss that an earlier run planned, which systems it served: see toss_progress.h.
void judge_sends(const TicFile* tic, const std::string& dest)
{
    progress_judge(SendLook(tic->full_file_name, mailer_path(HandedFile(dest.c_str()))));
}

// The TIC's file has not come yet: its name is a plain one, nothing of that name is in the
// inbound, and the TIC is young enough to wait for it.
bool file_still_to_come(const TicFile* tic, const std::string& file_path, const char* tic_path,
                        int wait_hours)
{
    return is_plain_file_name(tic->full_file_name) && !dos_exists(file_path) &&
           tic_may_wait(tic_path, wait_hours);
}

// Shows and logs that the TIC stays in the inbound for its file; TIC_WAITING.
int wait_for_file(const TicFile* tic)
{
    winPrintf("    Waiting for %s\n", shown_text(tic->full_file_name).c_str());
    log_print(("Waiting for " + tic->full_file_name).c_str(), LOG_FILE);
    return TIC_WAITING;
}

// Checks the TIC's file in the inbound directory (`file_path`): there, with the announced CRC,
// not a dupe. Returns 1; TIC_WAITING when the file has still to come; or fail's 0 (the TIC
// renamed).
int check_inbound_file(TicFile* tic, const AreaRecord* area, const std::string& file_path,
                       const char* tic_path, int wait_hours)
{
    if (!find_inbound_file(tic, file_path)) {
        if (file_still_to_come(tic, file_path, tic_path, wait_hours))
            return wait_for_file(tic);
        // A name longer than the message holds is shown cut, as such.
        std::string name = tic->full_file_name;
        if (!fits_field(alt_errstr, name))
            name = name.substr(0, DOS_NAME_FIELD_MAX) + "...";
        set_field(alt_errstr, name);
        return fail(ERR_NO_FILE, tic_path);
    }
    if (cf.crc_check && (tic->crc != 0 || tic->crc_invalid) && !crc_ok(tic, file_path))
        return fail(ERR_CRC, tic_path);
    if (dupe_check_on(area) && is_dupe(tic))
        return fail(ERR_DUPE, tic_path);
    return 1;
}

// Places, lists and records the file and deletes the one it replaces (steps 3 of the toss).
// Returns 1; 0 when the file could not be moved (the TIC renamed); -1 when a write failed
// (reported, the TIC kept).
int place_and_record(TicFile* tic, AreaRecord* area, const TossProgress& toss, bool resuming,
                     const char* tic_path)
{
    int placed = move_attach(tic, area, toss, resuming);
    if (placed == 0) {
        tic_fail(tic_path);
        return 0;
    }
    if (placed < 0)
        return -1;
    if (dupe_check_on(area) && !add_dupe(tic)) {
        toss_write_failed(
            "Unable to write the dupe file of " + std::string(field_text(tic->area_tag)), errno);
        return -1;
    }
    if (!tic->full_replaces_name.empty() && area->replace_ok && !replace_file(tic, area)) {
        toss_write_failed("Unable to write " + shown_path(file_list_path(area)), errno);
        return -1;
    }
    report(tic, area, REPORT_TOSSED, toss.id);
    return 1;
}

// Adds the accepted file to the run's summary: its area, its size (as the TIC's size field
// holds it) and every system of its forward.
void add_to_summary(TossSummary* summary, const AreaRecord* area, const TicFile* tic,
                    const std::vector<ForwardArea>& walk)
{
    ++summary->tossed;
    summary->bytes += static_cast<uint32_t>(tic->file_size);
    summary->areas.insert(std::string(field_text(area->name)));
    for (const ForwardArea& step : walk)
        for (const ForwardTarget& target : step.systems)
            summary->systems.insert(target.address_text);
}

}  // namespace

bool tic_still_waits(const TicFile* tic, const char* tic_path, int wait_hours)
{
    const NodeRecord* sender = find_connected_system(&tic->from);
    if (!sender || !password_ok(sender, tic))
        return false;
    const AreaRecord* area = find_area(tic->area_tag);
    if (!area || !area_takes_sender(area, sender, tic))
        return false;
    std::string file_path = path_joined(cf.inbound_dir, tic->full_file_name);
    return file_still_to_come(tic, file_path, tic_path, wait_hours);
}

int process_tic(TicFile* tic, const char* tic_name, const char* tic_path,
                const TossProgress* resume, int wait_hours, const TicBytes& bytes,
                TossSummary* summary)
{
    NodeRecord* sender = find_connected_system(&tic->from);
    if (!check_sender(sender, tic, tic_path))
        return 0;

    AreaRecord* area = find_area(tic->area_tag);
    if (!area && sender->autocreate) {
        bool write_failed = false;
        area = tic_create_new_area(tic, sender, &write_failed);
        if (write_failed)
            return -1;
    }
    if (!area)
        return fail(ERR_AREA_NOT_FOUND, tic_path);
    if (!check_area_rights(area, sender, tic, tic_path))
        return 0;

    std::string file_path = path_joined(cf.inbound_dir, tic->full_file_name);
    TossProgress toss;
    std::vector<ForwardArea> walk;
    // Once a system has been served, the earlier run had finished placing the file.
    bool placed_before = false;
    if (resume) {
        judge_sends(tic, resume->dest);
        toss = *resume;
        for (const ProgressSend& send : toss.sends)
            placed_before = placed_before || !toss.planned || send.sent != ProgressSent::not_yet;
        // The file's size and date, for its list and database entries, from where it is now.
        if (!find_inbound_file(tic, file_path))
            find_inbound_file(tic, toss.dest);
        walk = toss_walk(area, tic);
    } else {
        int checked = check_inbound_file(tic, area, file_path, tic_path, wait_hours);
        if (checked != 1)
            return checked;
        if (!choose_destination(tic, area, &toss)) {
            tic_fail(tic_path);
            return 0;
        }
        toss.tic_name = tic_name;
        toss.id = new_toss_id();
        toss.planned = true;
        toss.tic_size = bytes.size;
        toss.tic_crc = bytes.crc;
        walk = toss_walk(area, tic);
        plan_sends(walk, &toss);
        if (!progress_start(toss))
            return -1;
    }
    if (!placed_before) {
        int placed = place_and_record(tic, area, toss, resume != nullptr, tic_path);
        if (placed <= 0)
            return placed;
    }

    tic_add_path(tic, area->aka_index);
    tic_add_seen(tic, &tic->from, area);

    // Every TIC sent on from here carries our address for the area as From.
    area_aka(area->aka_index, &tic->from);
    // A toss of this run placed the file at the real path it looked up; a resumed one looks.
    HandedFile placed =
        resume ? HandedFile(toss.dest.c_str()) : HandedFile(toss.target.real.c_str(), true);
    if (!forward_placed_file(tic, walk, toss, resume != nullptr, placed))
        return -1;
    add_to_summary(summary, area, tic, walk);
    return 1;
}
