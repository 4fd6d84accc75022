#include "manager/resend.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "core/address_list.h"
#include "core/area.h"
#include "core/file_name_rule.h"
#include "core/lookup.h"
#include "dosfs/dos_file_type.h"
#include "dosfs/dos_path.h"
#include "dosfs/dos_resolve.h"
#include "listing/file_list.h"
#include "listing/template.h"
#include "log/log.h"
#include "manager/reply.h"
#include "system/char_case.h"
#include "system/fixed_field.h"
#include "system/run_result.h"
#include "tic/file_crc.h"
#include "tic/forward.h"
#include "tic/local_tic.h"
#include "tic/write_failure.h"

namespace {

// The file of a %RESEND as found in an area's directory.
struct FoundFile {
    std::string path;  // with the real names on disk
    struct stat st;
    std::optional<std::string> entry;  // its entry's line in the area's list, when it has one
};

// Shows, logs and appends "File <name> : <outcome>".
void file_result(Msg* reply, const std::string& name, const std::string& outcome)
{
    add_result(reply, "File " + name + " : " + outcome, LOG_MANAGER);
}

// The first blank-separated word of `text` ("" when there is none); `text` moves past it.
std::string_view take_word(std::string_view* text)
{
    std::size_t start = text->find_first_not_of(' ');
    if (start == std::string_view::npos)
        return {};
    std::size_t end = std::min(text->find(' ', start), text->size());
    std::string_view word = text->substr(start, end - start);
    text->remove_prefix(end);
    return word;
}

// The node gets the area's files: it is connected, and its forward groups hold the area's.
bool receives(const AreaRecord* area, const NodeRecord* node)
{
    return node_in_list(area->connected, &node->address) &&
           area_recipient(area, &node->address, false) == node;
}

// Looks `name` up in the area's directory (any letter case). False when it is no plain file
// name, is the name of the area's file list, or is not itself a regular file there.
bool file_in_area(const AreaRecord* area, std::string_view name, FoundFile* found)
{
    std::string list = file_list_path(area);
    if (!is_plain_file_name(name) || same_text_any_case(name, path_name(list)))
        return false;
    std::string path = path_joined(field_text(area->directory), name);
    if (!dos_is_plain_file(path, &found->st))
        return false;
    found->path = dos_resolve(path);
    return true;
}

// Looks `name` up in the area as file_in_area does, and its entry in the area's list.
bool listed_in_area(const AreaRecord* area, std::string_view name, FoundFile* found)
{
    if (!file_in_area(area, name, found))
        return false;
    found->entry = file_list_entry(file_list_path(area), name);
    return true;
}

// The first area, in list order, whose files the node gets, whose file list has an entry of
// `name` and whose directory holds it; null when there is none.
const AreaRecord* listing_area(std::string_view name, const NodeRecord* node, FoundFile* found)
{
    for (const AreaRecord* area = areas; area; area = area->next)
        if (receives(area, node) && listed_in_area(area, name, found) && found->entry)
            return area;
    return nullptr;
}

// The description of the file of `probe` (its name and size) in its list entry `entry`; ""
// when it has none.
std::string listed_desc(const AreaRecord* area, const TicFile* probe,
                        const std::optional<std::string>& entry)
{
    return entry ? list_entry_desc(field_text(area->list_template), probe, area, *entry) : "";
}

// A file sent again is noted nowhere: a run cut short before its reply is stored answers the
// request again and sends the file once more.
int note_nothing(const std::string&, const std::string&, const std::string&)
{
    return 1;
}

// Hands the found file of `area` with a TIC of its own to the node. False when a write failed
// (reported).
bool send_again(const AreaRecord* area, const FoundFile& found, const NodeRecord* node)
{
    set_tic_note(note_nothing);
    set_write_failure_note("The request is answered again next run", "request kept",
                           EXIT_REQUEST_KEPT);
    TicFile probe;
    set_file_name(&probe, path_name(found.path));
    probe.file_size = static_cast<int32_t>(dos_size_field(found.st.st_size));
    std::string desc = listed_desc(area, &probe, found.entry);
    Address ours;
    area_aka(area->aka_index, &ours);
    LocalFile file = {
        area->name,      probe.full_file_name.c_str(),
        desc.c_str(),    file_crc(found.path.c_str(), static_cast<uint64_t>(found.st.st_size)),
        probe.file_size, "",
        "Resend"};
    TicFile* tic = local_tic_head(file, &ours);
    local_tic_route(tic, area, &ours, file);
    int sent = deliver_to_system(tic, node, &node->address, HandedFile(found.path.c_str(), true));
    free_tic(tic);
    return sent == 1;
}

}  // namespace

int mgr_resend(std::string_view words, int number, Msg* reply, const NodeRecord* node)
{
    std::string_view name = take_word(&words);
    std::string tag = upper_text(take_word(&words));
    // A name too long for any file is shown only as far as a file name goes.
    std::string shown(name.substr(0, FILE_NAME_MAX));
    if (number > RESEND_MAX) {
        file_result(reply, shown, "Too many files");
        return 1;
    }
    FoundFile found;
    const AreaRecord* area = nullptr;
    if (tag.empty()) {
        area = listing_area(name, node, &found);
    } else {
        area = find_area(tag.c_str());
        if (!area || !receives(area, node)) {
            add_area_result(reply, tag.c_str(), "Not connected", LOG_MANAGER);
            return 1;
        }
        if (!listed_in_area(area, name, &found))
            area = nullptr;
    }
    if (!area) {
        file_result(reply, shown, "Not found");
        return 1;
    }
    if (!send_again(area, found, node)) {
        file_result(reply, shown, "Not sent, asked again next run");
        return 0;
    }
    file_result(reply, shown, "Sent again from " + std::string(field_text(area->name)));
    return 1;
}
