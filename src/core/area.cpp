// Area records and their list sorted by tag.
#include "core/area.h"

#include <new>

#include "core/config.h"
#include "core/sorted_list.h"
#include "system/fixed_field.h"

// Keeps area records in a doubly linked list ordered by tag and counts changes, so a caller can
// notice that a remembered record may be stale. Functions taking a head return the possibly new
// one, which the caller must store.
AreaRecord* areas = nullptr;

namespace {

uint64_t changes = 0;  // of area lists: inserts, removals and releases

}  // namespace

int areas_changed = 0;

AreaRecord* new_area()
{
    auto* area = new (std::nothrow) AreaRecord();
    if (!area)
        return nullptr;
    set_field(area->list_template, field_text(cf.default_list_template));
    set_field(area->list_name, field_text(cf.default_list_name));
    area->dupe_check = 1;
    area->unused2 = 1;
    return area;
}

AreaRecord* remove_area(AreaRecord* head, AreaRecord* area)
{
    // No predecessor is taken to mean the head, so an area that is in no list would turn the head
    // into null.
    if (area->prev)
        area->prev->next = area->next;
    else
        head = area->next;
    if (area->next)
        area->next->prev = area->prev;
    area->next = area->prev = nullptr;
    ++changes;
    return head;
}

// Neighbours' links are not touched, so unlink the area first.
void free_area(AreaRecord* area)
{
    if (!area)
        return;
    del_addr_list(area->connected);
    delete area;
    ++changes;  // a new area may come at its address
}

int area_tag_compare(const AreaRecord* a, const AreaRecord* b)
{
    return field_text(a->name).compare(field_text(b->name));
}

AreaRecord* insert_area(AreaRecord* head, AreaRecord* area)
{
    bool inserted;
    head = insert_sorted(head, area, area_tag_compare, &inserted);
    if (inserted)
        ++changes;
    return head;
}

// Raises the change count by two: once for unlinking, once for the release.
void delete_area(AreaRecord* area)
{
    areas = remove_area(areas, area);
    free_area(area);
}

uint64_t area_list_changes()
{
    return changes;
}
