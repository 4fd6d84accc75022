// fendo.are: each area record followed by its connected list.
#include "core/area_file.h"

#include <cerrno>
#include <cstdio>
#include <new>

#include "core/area.h"
#include "dosfs/dos_file.h"
#include "screen/window_output.h"
#include "system/fixed_field.h"

namespace {

// The list being loaded and its last element: records that come in tag order append in O(1).
struct LoadedAreas {
    AreaRecord* head = nullptr;
    AreaRecord* tail = nullptr;
};

void terminate_strings(AreaFileRecord& r)
{
    terminate_field(r.name);
    terminate_field(r.secondary);
    terminate_field(r.description);
    terminate_field(r.directory);
    terminate_field(r.list_template);
    terminate_field(r.list_name);
}

// Reads the record that begins at `offset` with its connected list into a new area. Returns
// it; null at the end of the file or when `*load` tells of damage found or memory run out.
AreaRecord* read_area(FILE* file, long offset, DatabaseLoad* load)
{
    auto* area = new (std::nothrow) AreaRecord();
    if (!area) {
        load->status = DatabaseLoad::no_memory;
        return nullptr;
    }
    if (!read_database_record(file, static_cast<AreaFileRecord*>(area), sizeof(AreaFileRecord),
                              offset, load)) {
        delete area;
        return nullptr;
    }
    terminate_strings(*area);
    AddrlRead list;
    area->connected = load_addrl(file, 1, &list);
    if (!area->connected) {
        load->status = DatabaseLoad::no_memory;
    } else if (list.end == AddrlRead::cut) {
        load->status = DatabaseLoad::cut;  // the list belongs to the record
        load->offset = offset;
    } else if (list.end == AddrlRead::bad_marker) {
        load->status = DatabaseLoad::bad_marker;
        load->offset = list.offset;
        load->marker = list.marker;
    }
    if (load->status != DatabaseLoad::loaded) {
        free_area(area);
        return nullptr;
    }
    return area;
}

// Releases every area of the list.
void free_loaded(AreaRecord* head)
{
    while (head) {
        AreaRecord* next = head->next;
        free_area(head);
        head = next;
    }
}

// Adds `area` as insert_area does; the list is sorted, so an area whose tag sorts after the
// tail belongs at the end. A rejected duplicate tag is released.
void add_loaded(LoadedAreas& list, AreaRecord* area)
{
    if (list.tail && area_tag_compare(list.tail, area) < 0) {
        area->prev = list.tail;
        list.tail->next = area;
        list.tail = area;
        return;
    }
    list.head = insert_area(list.head, area);
    if (list.head != area && !area->prev) {
        free_area(area);
        return;
    }
    if (!area->next)
        list.tail = area;
}

}  // namespace

DatabaseLoad load_areas_from(const std::string& path, AreaRecord** head)
{
    *head = nullptr;
    DatabaseLoad load;
    FilePtr file(open_database(path, &load));
    if (!file)
        return load;
    LoadedAreas list;
    long offset = 0;
    while (AreaRecord* area = read_area(file.get(), offset, &load)) {
        add_loaded(list, area);
        offset = std::ftell(file.get());
    }
    if (database_usable(load))
        *head = list.head;
    else
        free_loaded(list.head);
    return load;
}

DatabaseLoad load_areas(AreaRecord** head)
{
    return load_areas_from(AREA_FILE, head);
}

int write_areas_to(const AreaRecord* head, const std::string& path)
{
    ReplacementFile out(path, "wb");
    bool ok = out.ok();
    for (const AreaRecord* area = head; ok && area; area = area->next)
        ok = std::fwrite(static_cast<const AreaFileRecord*>(area), sizeof(AreaFileRecord), 1,
                         out.get()) == 1 &&
             save_addrl(area->connected, out.get());
    ok = ok && out.commit();
    if (!ok) {
        int error = errno;
        winPrintf("  Error writing %s, the old file is kept\n", path.c_str());
        errno = error;
    }
    return ok;
}

int write_areas(const AreaRecord* head)
{
    return write_areas_to(head, AREA_FILE);
}

int save_areas_to(AreaRecord* head, const std::string& path)
{
    int ok = write_areas_to(head, path);
    for (AreaRecord* area = head; area;) {
        AreaRecord* next = area->next;
        free_area(area);
        area = next;
    }
    return ok;
}

int save_areas(AreaRecord* head)
{
    return save_areas_to(head, AREA_FILE);
}
