#include "maint/dupe_owner.h"

#include "core/area.h"
#include "system/char_case.h"
#include "system/fixed_field.h"

namespace {

// The part of a tag that names its dupe file.
constexpr size_t DUPE_NAME_CHARS = 8;

}  // namespace

DupeOwners::DupeOwners(AreaRecord* list)
{
    // emplace keeps the first area of each name.
    for (AreaRecord* area = list; area; area = area->next) {
        std::string tag = lower_text(field_text(area->name));
        by_name_.emplace(tag.substr(0, DUPE_NAME_CHARS), area);
        by_name_.emplace(tag, area);
    }
}

AreaRecord* DupeOwners::owner(std::string_view stem) const
{
    auto found = by_name_.find(lower_text(stem));
    return found == by_name_.end() ? nullptr : found->second;
}
