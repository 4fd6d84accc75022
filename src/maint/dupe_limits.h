// Shortening a dupe list (oldest entry first) by the limits of its area.
#pragma once

#include <cstdint>

#include "dupe/dupe_list.h"

struct AreaRecord;

// Drops the leading entries that are `area->dupe_max_days` days old or older at `now` (seconds
// since 1970; age in whole days, cut towards zero); the first younger entry ends the pass.
// Nothing is dropped when the limit is 0 or less. Returns the new head; dropped entries are
// released.
DupeEntry* age_pack(DupeEntry* list, const AreaRecord* area, int64_t now);
// Drops the oldest entries beyond `area->dupe_max_count`, so that the newest that many remain;
// nothing when the limit is 0 or less. Returns the new head; dropped entries are released.
DupeEntry* number_pack(DupeEntry* list, const AreaRecord* area);
