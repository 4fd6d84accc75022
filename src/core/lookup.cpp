#include "core/lookup.h"

#include <memory>
#include <string_view>

#include "system/char_case.h"
#include "system/fixed_field.h"

namespace {

// The four numbers of an address as one key.
uint64_t number_key(const Address* address)
{
    auto part = [](int16_t v) { return static_cast<uint64_t>(static_cast<uint16_t>(v)); };
    return part(address->zone) << 48 | part(address->net) << 32 | part(address->node) << 16 |
           part(address->point);
}

// What an index was made of: the head of the list and the count of list changes then.
template <typename Record>
struct MadeOf {
    const Record* head = nullptr;
    uint64_t changes = 0;
    bool operator==(const MadeOf&) const = default;
};

MadeOf<AreaRecord> current_areas()
{
    return {areas, area_list_changes()};
}

MadeOf<NodeRecord> current_nodes()
{
    return {nodes, node_list_changes()};
}

// The indexes of the current lists and what each was made of.
struct Indexes {
    MadeOf<AreaRecord> areas_made_of;
    std::unique_ptr<AreaIndex> areas;
    MadeOf<NodeRecord> nodes_made_of;
    std::unique_ptr<NodeIndex> nodes;
    MadeOf<AreaRecord> letters_made_of;
    std::unique_ptr<std::vector<AreaLetters>> letters;
};

Indexes& indexes()
{
    static Indexes kept;
    return kept;
}

const AreaIndex& area_index()
{
    Indexes& kept = indexes();
    if (!kept.areas || kept.areas_made_of != current_areas()) {
        kept.areas = std::make_unique<AreaIndex>(areas);
        kept.areas_made_of = current_areas();
    }
    return *kept.areas;
}

const NodeIndex& node_index()
{
    Indexes& kept = indexes();
    if (!kept.nodes || kept.nodes_made_of != current_nodes()) {
        kept.nodes = std::make_unique<NodeIndex>(nodes);
        kept.nodes_made_of = current_nodes();
    }
    return *kept.nodes;
}

}  // namespace

const std::vector<AreaLetters>& areas_with_letters()
{
    Indexes& kept = indexes();
    if (!kept.letters || kept.letters_made_of != current_areas()) {
        kept.letters = std::make_unique<std::vector<AreaLetters>>();
        for (AreaRecord* area = areas; area; area = area->next)
            kept.letters->push_back({area, area->group, area->forward_group});
        kept.letters_made_of = current_areas();
    }
    return *kept.letters;
}

AreaIndex::AreaIndex(AreaRecord* list)
{
    // Room for every tag at once: no rehash while tens of thousands are added.
    std::size_t count = 0;
    for (const AreaRecord* area = list; area; area = area->next)
        ++count;
    first_.reserve(count);
    // emplace keeps the first area of a tag.
    for (AreaRecord* area = list; area; area = area->next)
        first_.emplace(lower_text(field_text(area->name)), area);
}

AreaRecord* AreaIndex::find(const char* tag) const
{
    auto found = first_.find(lower_text(tag));
    return found == first_.end() ? nullptr : found->second;
}

NodeIndex::NodeIndex(NodeRecord* list)
{
    for (NodeRecord* node = list; node; node = node->next)
        by_number_[number_key(&node->address)].push_back(node);
}

NodeRecord* NodeIndex::find(const Address* address) const
{
    auto found = by_number_.find(number_key(address));
    if (found == by_number_.end())
        return nullptr;
    for (NodeRecord* node : found->second)
        if (addr_compare(&node->address, address))
            return node;
    return nullptr;
}

NodeRecord* find_connected_system(const Address* address)
{
    return node_index().find(address);
}

AreaRecord* find_area(const char* tag)
{
    return area_index().find(tag);
}
