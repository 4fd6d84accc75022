// fendo.nod: node records one after the other.
#include "core/node_file.h"

#include <cstdio>

#include "core/node.h"
#include "dosfs/dos_file.h"
#include "system/fixed_field.h"

namespace {

// The list being loaded and its last element. While every address read is addr_enum_exact
// the list is strictly ascending, so an address after the tail belongs at the end.
struct LoadedNodes {
    NodeRecord* head = nullptr;
    NodeRecord* tail = nullptr;
    bool exact = true;
};

void terminate_strings(NodeFileRecord& r)
{
    terminate_field(r.address.domain);
    terminate_field(r.groups);
    terminate_field(r.forward_groups);
    terminate_field(r.autoadd_groups);
    terminate_field(r.password);
}

// Adds `node` as add_node does (a duplicate is released), appending in O(1) after the tail.
void add_loaded(LoadedNodes& list, NodeRecord* node)
{
    list.exact = list.exact && addr_enum_exact(&node->address);
    if (list.exact && list.tail && addr_enum(&list.tail->address, &node->address) < 0) {
        node->prev = list.tail;
        list.tail->next = node;
        list.tail = node;
        return;
    }
    list.head = add_node(list.head, node);
    // add_node adds at most one element; a new last element follows the old tail.
    if (!list.tail)
        list.tail = list.head;
    else if (list.tail->next)
        list.tail = list.tail->next;
}

}  // namespace

NodeRecord* load_nodes_from(const std::string& path)
{
    FilePtr file(dos_fopen(path, "rb"));
    if (!file)
        return nullptr;
    LoadedNodes list;
    while (NodeRecord* node = create_node()) {
        if (std::fread(static_cast<NodeFileRecord*>(node), sizeof(NodeFileRecord), 1, file.get()) !=
            1) {
            delete node;
            break;
        }
        terminate_strings(*node);
        add_loaded(list, node);
    }
    return list.head;
}

NodeRecord* load_nodes()
{
    return load_nodes_from(NODE_FILE);
}
