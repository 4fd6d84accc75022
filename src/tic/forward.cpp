// Path and Seenby lines, and handing the file with a TIC of its own to each connected system.
#include "tic/forward.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "core/address_list.h"
#include "core/config.h"
#include "core/lookup.h"
#include "dosfs/dos_entries.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_path.h"
#include "dosfs/dos_resolve.h"
#include "log/log.h"
#include "outbound/attach.h"
#include "outbound/flavour.h"
#include "screen/window_output.h"
#include "system/english_time.h"
#include "system/fixed_field.h"
#include "tic/tic_write.h"
#include "tic/toss_progress.h"
#include "tic/write_failure.h"

namespace {

TicNote tic_note = progress_send;

// Inserts `line` after `after`, or at the end of the TIC when `after` is null.
void insert_line(TicFile* tic, TicLine* after, TicLine* line)
{
    // A TIC without an earlier line of the kind passes null here; if it has no lines at all, the
    // new one becomes the head of the list.
    if (!after)
        after = find_last_line(tic->lines);
    if (!after) {
        tic->lines = line;
        return;
    }
    // The rest of the list is hooked onto the new line first; the other way round, everything
    // behind `after` would be lost.
    line->next = after->next;
    after->next = line;
}

// Notes in the log, once per node and run, that its password is longer than a TIC carries.
void note_cut_password(const NodeRecord* node)
{
    // Lives until the process ends, so a node that gets many files in one run is noted only at its
    // first.
    static std::set<std::string> noted;
    char addr[64];
    addr2str(addr, &node->address, 1);
    if (!noted.insert(addr).second)
        return;
    char text[128];
    // The field's last byte is kept for the terminating zero, hence one less than its size.
    std::snprintf(text, sizeof text, "Password of %s cut to %zu characters for its TICs", addr,
                  sizeof TicFile::pw - 1);
    log_print(text, LOG_ALWAYS);
}

}  // namespace

// The path as the mailer must find it: the real names on disk, '/' separators, absolute, so
// that it opens from the mailer's own working directory.
std::string mailer_path(HandedFile path)
{
    // A path already marked as real skips the lookup on disk.
    std::string real = path.real ? std::string(path.path) : dos_resolve(path.path);
    if (real.empty() || real[0] == '/')
        return real;
    // With an error_code, current_path reports a failure here instead of throwing; the path then
    // goes on as it is, still relative.
    std::error_code no_cwd;
    std::filesystem::path cwd = std::filesystem::current_path(no_cwd);
    // The normalising works on the text alone: with the working directory /srv/bbs,
    // "../files/a.zip" becomes "/srv/files/a.zip".
    return no_cwd ? real : (cwd / real).lexically_normal().string();
}

int area_aka(int aka_index, Address* out)
{
    if (addr_by_num_in_list(cf.akas, aka_index, out))
        return 1;
    return addr_by_num_in_list(cf.akas, 0, out) ? 1 : 0;
}

std::string path_line_text(const Address* aka, std::time_t when)
{
    // The time's text is made once per second: TICs of one second share it.
    static std::time_t cached_when = -1;
    static std::string cached_time;
    if (when != cached_when || cached_time.empty()) {
        std::tm utc{};
        gmtime_r(&when, &utc);
        cached_time = english_time(utc, "%a %b %d %H:%M:%S %Y");
        cached_when = when;
    }
    char addr[64];
    char seconds[24];
    std::to_chars_result end =
        std::to_chars(seconds, seconds + sizeof seconds, static_cast<long>(when));
    std::string text = "Path ";
    text.append(addr2str(addr, aka, 0)).append(" ").append(seconds, end.ptr);
    text.append(" ").append(cached_time).append(" GMT");
    return text;
}

void tic_add_path(TicFile* tic, int aka_index)
{
    Address aka;
    if (!area_aka(aka_index, &aka))
        return;
    std::string text = path_line_text(&aka, std::time(nullptr));
    // As last_path is not moved on, a second call with last_path set would put its line ahead of
    // the one added before.
    insert_line(tic, tic->last_path, new_tic_line(text.c_str(), TL_PATH));
}

void tic_add_seen(TicFile* tic, const Address* sender, const AreaRecord* area)
{
    Address addr;
    for (Address* a = first_addr_in_list(area->connected, &addr); a;
         a = next_addr_in_list(area->connected, &addr)) {
        const NodeRecord* node = find_connected_system(a);
        if ((sender && addr_compare(a, sender)) || (node && node->paused))
            continue;
        char text[80];
        char addr_text[64];
        std::snprintf(text, sizeof text, "Seenby %s", addr2str(addr_text, a, 0));
        TicLine* line = new_tic_line(text, a->point != 0 ? TL_SEENBY_POINT : TL_SEENBY);
        insert_line(tic, tic->last_seenby, line);
        tic->last_seenby = line;
    }
}

void set_tic_note(TicNote note)
{
    tic_note = note;
}

namespace {

// Opens the new TIC for `plan` (its path into `tic_path`, 128 bytes; the path on disk it was
// created under into `real` when it is new): written over, created under the planned name, or
// under a new name noted first. Null with `*refused` when the note was refused (nothing
// created), else null when the file could not be made.
FILE* open_tic(TicFile* tic, const char* addr, const SendPlan& plan, char* tic_path,
               std::string* real, bool* refused)
{
    auto note = [&](const char* path) { return tic_note(tic->area_tag, addr, path) == 1; };
    auto new_name = [&]() {
        // The record names the TIC before its file exists, so that a run cut short in between
        // leaves no file that the next run does not know of.
        FILE* stream = new_tic_file(tic_path, note, real);
        *refused = !stream;
        return stream;
    };
    if (plan.tic.empty())
        return new_name();
    std::snprintf(tic_path, 128, "%s", plan.tic.c_str());
    tic_name_taken(tic_path);
    if (plan.again)
        return dos_fopen(tic_path, "w", TIC_FILE_PERMS);
    // The planned name came from the names known taken, which cover every letter case.
    FILE* stream = dos_create_exact(tic_path, "w", TIC_FILE_PERMS, real);
    if (stream)
        return stream;
    // Another program took the name since it was planned; or no file can be made there, which
    // a new name shows as it does for a TIC not planned (the run ends).
    return new_name();
}

}  // namespace

int send_tic(TicFile* tic, const Address* to, char flavour, int keep_point_seenbys,
             HandedFile file_path, const SendPlan& plan)
{
    char addr[64];
    std::string text = "Sending " + tic->full_file_name + " to : " + addr2str(addr, to, 1);
    log_print(text.c_str(), LOG_SENDING);

    char tic_path[128] = "";
    std::string tic_real;  // the new TIC's path on disk, known from its creation
    bool refused = false;
    FILE* stream = open_tic(tic, addr, plan, tic_path, &tic_real, &refused);
    if (refused)
        return 0;
    // A TIC that may be there from a cut toss is kept: its system is served again next time.
    bool created = !plan.again;
    if (!stream || finish_tic_file(stream, tic, keep_point_seenbys) != 0) {
        toss_write_failed("Unable to write " + shown_path(tic_path), errno);
        if (stream && created)
            dos_remove(tic_path);
        return 0;
    }

    uint16_t flags = translate_file_type(flavour);
    std::string file = mailer_path(file_path);
    std::string tic_file =
        mailer_path(tic_real.empty() ? HandedFile(tic_path) : HandedFile(tic_real.c_str(), true));
    int attached;
    if (cf.outbound_type == OUTBOUND_ATTACHES && !cf.separate_attaches)
        attached = double_attach(to, file.c_str(), tic_file.c_str(), flags);
    else
        attached = attach_with_tic(to, file.c_str(), tic_file.c_str(), flags);
    if (!attached) {
        if (created)
            dos_remove(tic_path);  // no mailer will send it; the next run writes it again
        toss_write_failed("Unable to attach " + file + " for " + addr, errno);
    }
    return attached;
}

int deliver_to_system(TicFile* tic, const NodeRecord* node, const Address* address,
                      HandedFile file_path, const SendPlan& plan)
{
    std::string_view password = field_text(node->password);
    if (!fits_field(tic->pw, password))
        note_cut_password(node);
    set_field(tic->pw, password);
    char addr[64];
    addr2str(addr, address, 1);
    if (node->files_only) {
        if (!plan.planned && !plan.again && !tic_note(tic->area_tag, addr, ""))
            return 0;
        std::string file = mailer_path(file_path);
        if (attach(address, file.c_str(), translate_file_type(node->flavour)))
            return 1;
        toss_write_failed("Unable to attach " + file + " for " + std::string(addr), errno);
        return 0;
    }
    return send_tic(tic, address, node->flavour, node->point_seenbys, file_path, plan);
}

const NodeRecord* area_recipient(const AreaRecord* area, const Address* address, bool log_missing)
{
    const NodeRecord* node = find_connected_system(address);
    if (!node) {
        winPrintf("Warning : Listed node does not exist!\n");
        if (log_missing)
            log_print("Node listed does not exist", LOG_ERROR);
        return nullptr;
    }
    return compare_security(field_text(node->forward_groups), area->forward_group) ? node : nullptr;
}

bool paused_recipient(const NodeRecord* node, const Address* address, const std::string& file)
{
    if (!node->paused)
        return false;
    char addr[64];
    std::string text =
        "Not sending " + file + " to : " + addr2str(addr, address, 1) + ", its files are paused";
    log_print(text.c_str(), LOG_SENDING);
    return true;
}

std::vector<ForwardArea> forward_walk(const AreaRecord* area, const char* tag,
                                      const Address* sender, const std::string& file)
{
    std::vector<ForwardArea> walk;
    char field[sizeof TicFile::area_tag];
    set_field(field, tag);
    for (;;) {
        ForwardArea& step = walk.emplace_back(ForwardArea{area, field, {}});
        Address addr;
        for (Address* a = first_addr_in_list(area->connected, &addr); a;
             a = next_addr_in_list(area->connected, &addr)) {
            const NodeRecord* node = area_recipient(area, a, true);
            if (!node || (sender && addr_compare(a, sender)) || paused_recipient(node, a, file))
                continue;
            char text[64];
            step.systems.push_back({node, *a, addr2str(text, a, 1)});
        }
        if (!area->secondary[0])
            return walk;
        set_field(field, field_text(area->secondary));
        area = find_area(field);
        if (!area)
            return walk;
        for (const ForwardArea& seen : walk)
            if (seen.area == area)
                return walk;
    }
}
