/*
 * Shortens a dupe list by cutting entries off its head, which works only while the oldest entry
 * comes first; callers must go on with the returned head, as the old one may have been released.
 */
#include "maint/dupe_limits.h"

#include "core/area.h"

namespace {

constexpr double SECONDS_PER_DAY = 86400.0;

// Releases the first `count` entries of `list` and returns the rest.
DupeEntry* drop_leading(DupeEntry* list, long count)
{
    for (; list && count > 0; --count) {
        DupeEntry* next = list->next;
        delete list;
        list = next;
    }
    return list;
}

}  // namespace

DupeEntry* age_pack(DupeEntry* list, const AreaRecord* area, int64_t now)
{
    if (area->dupe_max_days <= 0)
        return list;
    while (list) {
        // An entry 2.9 days old has age 2, so a limit of 3 keeps it and a limit of 2 drops it. A
        // stamp later than `now` gives 0 or less and stays.
        auto age = static_cast<long>((static_cast<double>(now) - list->stamp) / SECONDS_PER_DAY);
        if (age < area->dupe_max_days)
            break;
        list = drop_leading(list, 1);
    }
    return list;
}

DupeEntry* number_pack(DupeEntry* list, const AreaRecord* area)
{
    if (area->dupe_max_count <= 0)
        return list;
    long count = 0;
    for (const DupeEntry* e = list; e; e = e->next)
        ++count;
    // With 10 entries and a limit of 4 the first 6 go; with 3 entries the count is -1 and
    // drop_leading releases nothing.
    return drop_leading(list, count - area->dupe_max_count);
}
