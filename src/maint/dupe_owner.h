// Which area a dupe file belongs to. A dupe file is named after the first 8 characters of its
// area's tag, so a file belongs to the first area in list order whose tag, or whose tag's first
// 8 characters, equals the file's name without its extension (any letter case).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

struct AreaRecord;

class DupeOwners {
public:
    // Indexes the areas of `list` in list order.
    explicit DupeOwners(AreaRecord* list);
    // The area the dupe file with the base name `stem` belongs to, or null.
    AreaRecord* owner(std::string_view stem) const;

private:
    std::unordered_map<std::string, AreaRecord*> by_name_;  // in lower case
};
