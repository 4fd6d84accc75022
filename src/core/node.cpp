// Node records and their list sorted by address.
#include "core/node.h"

#include <new>

#include "core/config.h"
#include "core/sorted_list.h"
#include "system/fixed_field.h"

NodeRecord* nodes = nullptr;

namespace {

uint64_t changes = 0;  // of node lists: inserts and releases

constexpr const char* ALL_GROUPS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

NodeRecord* create_node()
{
    auto* node = new (std::nothrow) NodeRecord();
    if (!node)
        return nullptr;
    set_field(node->groups, ALL_GROUPS);
    set_field(node->forward_groups, ALL_GROUPS);
    set_field(node->autoadd_groups, ALL_GROUPS);
    node->point_seenbys = 1;
    node->unused3 = 'A';
    node->unused4 = 'A';
    // Copied once; later changes of cf do not reach this node.
    node->flavour = cf.default_flavour[0];
    return node;
}

NodeRecord* add_node(NodeRecord* head, NodeRecord* node)
{
    bool inserted;
    head = insert_sorted(
        head, node,
        [](const NodeRecord* a, const NodeRecord* b) {
            return addr_enum(&a->address, &b->address);
        },
        &inserted);
    // A node left out changes no list, so the index in lookup.cpp stays valid and is not rebuilt.
    if (inserted)
        ++changes;
    return head;
}

uint64_t node_list_changes()
{
    return changes;
}

// Does not touch the global `nodes`: after releasing that list the caller must set it anew, or the
// next lookup rebuilds its index from released records.
void free_nodes(NodeRecord* head)
{
    // One step per list is enough: lookup.cpp tests the count only for equality.
    if (head)
        ++changes;  // new nodes may come at the addresses of these
    while (head) {
        NodeRecord* next = head->next;
        delete head;
        head = next;
    }
}
