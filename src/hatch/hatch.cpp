#include "hatch/hatch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/address_list.h"
#include "core/config.h"
#include "core/file_name_rule.h"
#include "core/lookup.h"
#include "dosfs/dos_entries.h"
#include "dosfs/dos_file_type.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_path.h"
#include "dosfs/dos_pattern.h"
#include "dosfs/dos_resolve.h"
#include "dosfs/find.h"
#include "dupe/dupe_check.h"
#include "hatch/hatch_form.h"
#include "hatch/hatch_progress.h"
#include "log/log.h"
#include "report/report.h"
#include "screen/window_output.h"
#include "system/char_case.h"
#include "system/fixed_field.h"
#include "system/run_result.h"
#include "tic/file_crc.h"
#include "tic/forward.h"
#include "tic/local_tic.h"
#include "tic/write_failure.h"

namespace {

const HatchField AREA_FIELD = {" Enter Area     : ",           "UUUUUUUUUUUUU", 1, 23, false,
                               "No area given; use /a <area>", "Area name"};
const HatchField FILE_FIELD = {" Enter filename : ",
                               "UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU",
                               2,
                               60,
                               true,
                               "No file given; use /f <file>",
                               "File name"};
const HatchField DESC_FIELD = {" Enter Desc     : ",
                               "************************************************************",
                               3,
                               60,
                               true,
                               "No description given; use /d \"<description>\"",
                               "Description"};
const HatchField REPLACES_FIELD = {
    " Replaces       : ", "UUUUUUUUUUUU", 4, 25, true, "No replaced file given; use /r <file>",
    "Replaces name"};

// Why a file name is refused when it is longer than any file's.
const std::string NAME_TOO_LONG = "is longer than " + std::to_string(FILE_NAME_MAX) + " characters";

// What a line of the long description is, for the message that refuses it.
constexpr const char* LONG_DESC_WHAT = "Long description";

// Shows `shown`, logs `logged` at `level` and ends the run with code 1.
[[noreturn]] void hatch_fails(const char* shown, const char* logged, int level)
{
    winPrintf("%s", shown);
    log_print(logged, level);
    end_run(EXIT_FAILED, logged);
}

// Logs "Hatch : <text>" at `level`.
void log_hatch(const std::string& text, int level)
{
    log_print(("Hatch : " + text).c_str(), level);
}

// The file to hatch, found on disk: its path with the real names, its entry.
struct FoundFile {
    std::string path;
    FindRecord entry;
};

// Looks `file` up as an ordinary file (any letter case). False when there is none.
bool find_hatched_file(const char* file, FoundFile* found)
{
    if (tmlFindFirst(file, &found->entry, TML_FIND_FILES) != 0)
        return false;
    found->path = dos_resolve(std::string(path_prefix(file)) + found->entry.name);
    return true;
}

// The area named by `in.area_name` (asked for when empty, then made upper case); ends the
// run when there is none. `typed` tells whether the name was typed in.
AreaRecord* hatch_area(HatchInputs in, bool* typed)
{
    *typed = ask_hatch_value(AREA_FIELD, in.area_name, sizeof in.area_name) == HatchValue::typed;
    set_field(in.area_name, upper_text(in.area_name));
    AreaRecord* area = find_area(in.area_name);
    if (!area)
        hatch_fails("\n Error : This area not known!\n", "Hatch : Area not known", LOG_ERROR);
    log_hatch(std::string("In area ") + in.area_name, LOG_ALWAYS);
    return area;
}

// Refuses, saying why, a file name found on disk that a TIC cannot carry (see
// is_plain_file_name): a blank, which would also end the name's field in a flow-file line and
// the dupe file, a TIC's name, or a character of a path or a wildcard.
void refuse_unplain_name(const std::string& name)
{
    if (name.find(' ') != std::string::npos)
        hatch_value_refused(FILE_FIELD.what, "holds a blank");
    if (dos_pattern_match(INBOUND_TIC_PATTERN, name.c_str()))
        hatch_value_refused(FILE_FIELD.what, "is a TIC's name");
    if (!is_plain_file_name(name))
        hatch_value_refused(FILE_FIELD.what, "holds a path or wildcard character (\\ : * ?)");
}

// The file named by `in.file` (asked for when empty); ends the run when there is none or
// when its name does not fit a TIC.
FoundFile hatch_file(HatchInputs in)
{
    ask_hatch_value(FILE_FIELD, in.file, sizeof in.file);
    // No file has a longer name: say so, rather than that none is found.
    if (path_name(in.file).size() > FILE_NAME_MAX)
        hatch_value_refused(FILE_FIELD.what, NAME_TOO_LONG.c_str());
    FoundFile found;
    if (!find_hatched_file(in.file, &found))
        hatch_fails("\n Error : Unable to find file!\n", "Hatch : Unable to find file", LOG_ALWAYS);
    // The name found on disk (a wildcard can match more than was given) goes into the TIC,
    // flow-file lines and the dupe file.
    refuse_control_characters(FILE_FIELD.what, found.path);
    refuse_unplain_name(found.entry.name);
    log_hatch(in.file, LOG_ERROR);
    return found;
}

// The name the TIC gives the file `found`: an 8.3 name in upper case, as DOS systems list it;
// a longer name as it is on disk, which systems that take long names place it under.
std::string tic_name(const FoundFile& found)
{
    return is_8_3_name(found.entry.name) ? upper_text(found.entry.name) : found.entry.name;
}

// Refuses a line of the long description that holds a control character, and logs each line.
void check_long_desc(const std::vector<std::string>& long_desc)
{
    for (const std::string& line : long_desc) {
        refuse_control_characters(LONG_DESC_WHAT, line);
        log_hatch("LDesc " + line, LOG_ALWAYS);
    }
}

// Computes the CRC of the file, showing it.
uint32_t hatched_crc(const FoundFile& found)
{
    winPrintf(" \xFE Finding CRC - ");
    uint32_t crc = file_crc(found.path.c_str(), found.entry.size);
    winPrintf("%lX\n", static_cast<unsigned long>(crc));
    return crc;
}

// Refuses a file that the area's dupe file holds, when dupe checking is on for the area and
// this hatch is not one cut short before (which may have recorded the file already).
void check_dupe(const TicFile* tic, const AreaRecord* area)
{
    if (dupe_check_on(area) && !hatch_progress_resumed() && is_dupe(tic))
        hatch_fails(" * Error : File is dupe!\n", "Error : File is dupe in this area", LOG_ERROR);
}

// Records the file in the area's dupe file, when dupe checking is on for the area. Done once
// every system has the file, so that a hatch that stopped on the way can be run again.
void record_dupe(const TicFile* tic, const AreaRecord* area)
{
    if (dupe_check_on(area) && !add_dupe(tic)) {
        toss_write_failed("Unable to write the dupe file of " + std::string(tic->area_tag), errno);
        end_run(EXIT_FAILED, run_failure_reason());
    }
}

// The record gets each new TIC's name before its file exists; a files-only system, which gets
// no TIC, is noted once served.
int note_hatch_tic(const std::string&, const std::string& address, const std::string& tic)
{
    return tic.empty() ? 1 : hatch_progress_tic(address, tic);
}

// True when the file `path` is a TIC of this hatch: a regular file that is empty (created, not
// yet written) or whose lines up to the CRC line are those of `tic` (every system's TIC of a
// hatch has the same head).
bool is_tic_of(const TicFile* tic, const std::string& path)
{
    DosFileType type;
    FilePtr stream(dos_open_regular(path, &type));
    if (!stream)
        return false;
    char text[512];
    bool empty = true;
    for (const TicLine* line = tic->lines; line; line = line->next) {
        if (!std::fgets(text, sizeof text, stream.get()))
            return empty;
        empty = false;
        text[std::strcspn(text, "\r\n")] = '\0';
        if (line->text != text)
            return false;
        if (line->text.starts_with("CRC "))
            break;
    }
    return true;
}

// Deletes the TICs that an earlier run of this hatch wrote for `address` without getting to note
// the system served (it was cut before or after the attach): the system is served anew, and no
// TIC is left that nothing sends.
void remove_unsent_tics(const TicFile* tic, const std::string& address)
{
    for (const std::string& path : hatch_progress_tics(address))
        if (is_tic_of(tic, path))
            dos_remove(path);
}

// Delivers the file to every system connected to the area that is in its forwarding group, is
// not paused and that no earlier run of this hatch served, noting each one served. Returns the
// systems that could not be served (each reported where it failed); ends the run when a note fails.
std::vector<std::string> send_to_area(TicFile* tic, const AreaRecord* area, const FoundFile& found)
{
    std::vector<std::string> not_served;
    Address addr;
    for (Address* a = first_addr_in_list(area->connected, &addr); a;
         a = next_addr_in_list(area->connected, &addr)) {
        const NodeRecord* node = area_recipient(area, a, false);
        if (!node)
            continue;
        char text[64];
        addr2str(text, a, 1);
        if (paused_recipient(node, a, tic->full_file_name)) {
            winPrintf(" \xFE Paused : %s\n", text);
            continue;
        }
        if (hatch_progress_served(text)) {
            winPrintf(" \xFE Served before : %s\n", text);
            continue;
        }
        winPrintf(" \xFE Sending to : %s\n", text);
        remove_unsent_tics(tic, text);
        if (!deliver_to_system(tic, node, a, HandedFile(found.path.c_str(), true)))
            not_served.push_back(text);
        else if (!hatch_progress_note(text))
            end_run(EXIT_FAILED, std::string("Unable to write ") + HATCH_PROGRESS_FILE);
    }
    return not_served;
}

// Names the systems that were not served and ends the run with code 1; the record keeps the
// others, so that the same hatch run again serves only these.
[[noreturn]] void hatch_unfinished(const std::vector<std::string>& not_served)
{
    std::string names;
    for (const std::string& address : not_served)
        names += (names.empty() ? "" : ", ") + address;
    bool one = not_served.size() == 1;
    std::string text = std::to_string(not_served.size()) + (one ? " system" : " systems") +
                       " not served: " + names + "; the same hatch run again serves " +
                       (one ? "it" : "them");
    winPrintf("\n Error : %s\n", text.c_str());
    log_hatch(text, LOG_ERROR);
    end_run(EXIT_FAILED, text);
}

// Opens the record of the hatch in progress for the hatch of `found` (its path made absolute,
// so that a file named relative and absolute is one file); ends the run when it cannot be read.
void open_progress(const HatchInputs& in, const FoundFile& found, const TicFile* tic)
{
    std::error_code no_cwd;
    std::filesystem::path file = std::filesystem::absolute(found.path, no_cwd).lexically_normal();
    HatchIdentity identity = {in.area_name,
                              no_cwd ? found.path : file.string(),
                              static_cast<int64_t>(found.entry.size),
                              tic->crc,
                              in.desc_whole ? in.desc_whole : in.desc,
                              in.replaces,
                              in.long_desc};
    if (!hatch_progress_open(identity))
        end_run(EXIT_FAILED, std::string("Unable to read ") + HATCH_PROGRESS_FILE);
}

}  // namespace

void hatch(HatchInputs in)
{
    set_write_failure_note(
        "This system does not get the file now; the hatch goes on with the others",
        "system not served", EXIT_FAILED);
    bool area_typed = false;
    AreaRecord* area = hatch_area(in, &area_typed);
    FoundFile found = hatch_file(in);
    // A description given longer than its buffer is checked whole.
    if (in.desc_whole)
        refuse_control_characters(DESC_FIELD.what, in.desc_whole);
    ask_hatch_value(DESC_FIELD, in.desc, sizeof in.desc);
    log_hatch(in.desc, LOG_ALWAYS);
    check_long_desc(in.long_desc);
    if (area_typed || in.replaces[0])
        ask_hatch_value(REPLACES_FIELD, in.replaces, sizeof in.replaces);
    if (in.replaces[0])
        log_hatch(std::string("Replaces ") + in.replaces, LOG_ALWAYS);

    winPrintf("\n \xFE Creating TIC file\n");
    Address ours;
    area_aka(area->aka_index, &ours);
    std::string name = tic_name(found);
    // A description given longer than its buffer goes whole to the TIC's field, which cuts it
    // and notes the cut.
    const char* desc = in.desc_whole ? in.desc_whole : in.desc;
    LocalFile hatched = {
        in.area_name, name.c_str(), desc,        0, static_cast<int32_t>(found.entry.size),
        in.replaces,  "Hatch",      in.long_desc};
    hatched.crc = hatched_crc(found);
    TicFile* tic = local_tic_head(hatched, &ours);
    open_progress(in, found, tic);
    check_dupe(tic, area);
    winPrintf(" \xFE Adding path and seenby lines\n");
    local_tic_route(tic, area, &ours, hatched);
    if (!hatch_progress_start())
        end_run(EXIT_FAILED, std::string("Unable to write ") + HATCH_PROGRESS_FILE);
    set_tic_note(note_hatch_tic);
    std::vector<std::string> not_served = send_to_area(tic, area, found);
    if (!not_served.empty())
        hatch_unfinished(not_served);
    set_write_failure_note("Every system has the file; the same hatch run again records it",
                           "hatch not finished", EXIT_FAILED);
    record_dupe(tic, area);
    report(tic, area, REPORT_HATCHED, hatch_progress_id());
    if (!hatch_progress_clear())
        end_run(EXIT_FAILED, std::string("Unable to empty ") + HATCH_PROGRESS_FILE);
    free_tic(tic);
    winPrintf(" \xFE Done\n\n");
}
