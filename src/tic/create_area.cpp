#include "tic/create_area.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "core/address.h"
#include "core/address_list.h"
#include "core/area_file.h"
#include "core/config.h"
#include "core/lookup.h"
#include "dosfs/dos_entries.h"
#include "dosfs/dos_path.h"
#include "dosfs/find.h"
#include "log/log.h"
#include "screen/window_output.h"
#include "system/fixed_field.h"
#include "tic/write_failure.h"

namespace {

// The characters of a tag that becomes a directory name: the first 8.
constexpr std::size_t DIR_NAME_CHARS = 8;

// True when the tag can name a directory on DOS: not empty, not "." or "..", no directory
// part or drive, and no character that a DOS file name cannot hold.
bool tag_fits_directory(const char* tag)
{
    if (!tag[0] || strcmp(tag, ".") == 0 || strcmp(tag, "..") == 0)
        return false;
    for (const char* c = tag; *c; ++c) {
        auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte >= 0x7F || strchr("\\/:*?\"<>| ", byte))
            return false;
    }
    return true;
}

// Uses the directory `dir` when it exists, else creates it. False, shown and logged, when
// it cannot be made (a file of that name in the way, among others) or does not fit the
// area's directory field.
bool make_area_directory(const std::string& dir, std::size_t field_size)
{
    FindRecord found;
    bool ready =
        dir.size() < field_size && ((tmlFindFirst(dir.c_str(), &found, TML_FIND_DIRS) == 0 &&
                                     (found.attrib & TML_FIND_DIRS)) ||
                                    dos_mkdir(dir) == 0);
    if (!ready) {
        winPrintf("  Unable to create directory\n");
        log_print(("Unable to create : " + shown_path(dir)).c_str(), LOG_ERROR);
    }
    return ready;
}

// Connects the sender and every node that asks to be added to new areas of the area's
// forward group and may receive it. False when memory ran out.
bool connect_new_area(AreaRecord* area, const NodeRecord* sender)
{
    area->connected = create_addr_list();
    if (!area->connected || !add_node_to_list(area->connected, &sender->address, 1))
        return false;
    for (const NodeRecord* node = nodes; node; node = node->next) {
        if (compare_security(field_text(node->autoadd_groups), area->forward_group) &&
            compare_security(field_text(node->groups), area->forward_group) &&
            !node_in_list(area->connected, &node->address) &&
            !add_node_to_list(area->connected, &node->address, 1))
            return false;
    }
    return true;
}

// A new area record for `tag` with its directory made and its systems connected, not yet in
// the list; null when that failed.
AreaRecord* build_area(const char* tag, const NodeRecord* sender)
{
    AreaRecord* area = new_area();
    if (!area)
        return nullptr;
    set_field(area->name, tag);
    set_field(area->description, "Autoadded by Fendo");
    char dir[sizeof cf.new_area_dir + 1 + DIR_NAME_CHARS + 1];
    dircat(dir, cf.new_area_dir, std::string(tag).substr(0, DIR_NAME_CHARS).c_str());
    area->group = sender->groups[0];
    area->forward_group = sender->forward_groups[0];
    if (!make_area_directory(dir, sizeof area->directory) || !connect_new_area(area, sender)) {
        free_area(area);
        return nullptr;
    }
    set_field(area->directory, dir);
    return area;
}

}  // namespace

AreaRecord* tic_create_new_area(const TicFile* tic, const NodeRecord* sender, bool* write_failed)
{
    *write_failed = false;
    if (!tag_fits_directory(tic->area_tag))
        return nullptr;
    AreaRecord* area = build_area(tic->area_tag, sender);
    if (!area)
        return nullptr;
    areas = insert_area(areas, area);
    if (!write_areas(areas)) {
        int error = errno;
        delete_area(area);
        toss_write_failed(
            "Unable to write " + std::string(AREA_FILE) + " with the new area " + tic->area_tag,
            error);
        *write_failed = true;
        return nullptr;
    }
    log_print(("AUTOCREATE : " + std::string(tic->area_tag)).c_str(), LOG_ALWAYS);
    areas_changed = 1;
    return area;
}
