#include "tic/lookup.h"

#include <strings.h>

#include <string_view>

#include "system/char_case.h"
#include "system/fixed_field.h"

NodeRecord* find_connected_system(const Address* address)
{
    // The node numbers, compared first, rule out nearly every other system at once.
    for (NodeRecord* node = nodes; node; node = node->next)
        if (node->address.node == address->node && addr_compare(&node->address, address))
            return node;
    return nullptr;
}

namespace {

// Tags equal without regard to case. The last characters are compared first: the tags of a
// numbered series differ there, so most of a long search costs one comparison per area.
template <std::size_t N>
bool same_tag(const char (&name)[N], std::string_view tag)
{
    if (!tag.empty() && tag.size() <= N &&
        charLow(static_cast<unsigned char>(name[tag.size() - 1])) !=
            charLow(static_cast<unsigned char>(tag.back())))
        return false;
    std::string_view text = field_text(name);
    return text.size() == tag.size() && strncasecmp(text.data(), tag.data(), tag.size()) == 0;
}

}  // namespace

AreaRecord* find_area(const char* tag)
{
    const std::string_view wanted(tag);
    for (AreaRecord* area = areas; area; area = area->next)
        if (same_tag(area->name, wanted))
            return area;
    return nullptr;
}
