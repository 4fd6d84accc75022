// fendo.are: each area record followed by its connected list.
#include "core/area_file.h"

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

// Reads one record with its connected list; null at the end of the file, on a cut record or
// when memory is exhausted.
AreaRecord* read_area(FILE* file)
{
    auto* area = new (std::nothrow) AreaRecord();
    if (!area)
        return nullptr;
    if (std::fread(static_cast<AreaFileRecord*>(area), sizeof(AreaFileRecord), 1, file) != 1) {
        delete area;
        return nullptr;
    }
    terminate_strings(*area);
    area->connected = load_addrl(file, 1);
    if (!area->connected) {
        delete area;
        return nullptr;
    }
    return area;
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

AreaRecord* load_areas_from(const std::string& path)
{
    FilePtr file(dos_fopen(path, "rb"));
    if (!file)
        return nullptr;
    LoadedAreas list;
    while (AreaRecord* area = read_area(file.get()))
        add_loaded(list, area);
    return list.head;
}

AreaRecord* load_areas()
{
    return load_areas_from(AREA_FILE);
}

int save_areas_to(AreaRecord* head, const std::string& path)
{
    ReplacementFile out(path, "wb");
    bool ok = out.ok();
    for (AreaRecord* area = head; area;) {
        AreaRecord* next = area->next;
        ok = ok &&
             std::fwrite(static_cast<AreaFileRecord*>(area), sizeof(AreaFileRecord), 1,
                         out.get()) == 1 &&
             save_addrl(area->connected, out.get());
        free_area(area);
        area = next;
    }
    ok = ok && out.commit();
    if (!ok)
        winPrintf("  Error writing %s, the old file is kept\n", path.c_str());
    return ok;
}

int save_areas(AreaRecord* head)
{
    return save_areas_to(head, AREA_FILE);
}
