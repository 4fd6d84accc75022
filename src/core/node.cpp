// Node records and their list sorted by address.
#include "core/node.h"

#include <new>

#include "core/config.h"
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
    node->flavour = cf.default_flavour[0];
    return node;
}

NodeRecord* add_node(NodeRecord* head, NodeRecord* node)
{
    node->next = node->prev = nullptr;
    if (!head) {
        ++changes;
        return node;
    }
    int order = addr_enum(&head->address, &node->address);
    if (order > 0) {
        node->next = head;
        head->prev = node;
        ++changes;
        return node;
    }
    if (order == 0)
        return head;
    NodeRecord* prev = head;
    for (NodeRecord* e = head->next; e; prev = e, e = e->next) {
        order = addr_enum(&e->address, &node->address);
        if (order == 0)
            return head;
        if (order > 0)
            break;
    }
    node->prev = prev;
    node->next = prev->next;
    if (node->next)
        node->next->prev = node;
    prev->next = node;
    ++changes;
    return head;
}

bool node_linked(const NodeRecord* head, const NodeRecord* node)
{
    return node == head || node->prev != nullptr;
}

uint64_t node_list_changes()
{
    return changes;
}

void free_nodes(NodeRecord* head)
{
    if (head)
        ++changes;  // new nodes may come at the addresses of these
    while (head) {
        NodeRecord* next = head->next;
        delete head;
        head = next;
    }
}
