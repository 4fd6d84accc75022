#include "tic/lookup.h"

#include <strings.h>

#include <cstring>

#include "core/fixed_field.h"

NodeRecord* find_connected_system(const Address* address)
{
    for (NodeRecord* node = nodes; node; node = node->next)
        if (addr_compare(&node->address, address))
            return node;
    return nullptr;
}

AreaRecord* find_area(const char* tag)
{
    for (AreaRecord* area = areas; area; area = area->next) {
        std::string_view name = field_text(area->name);
        if (name.size() == strlen(tag) && strncasecmp(name.data(), tag, name.size()) == 0)
            return area;
    }
    return nullptr;
}
