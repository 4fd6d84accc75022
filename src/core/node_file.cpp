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

DatabaseLoad load_nodes_from(const std::string& path, NodeRecord** head)
{
    *head = nullptr;
    DatabaseLoad load;
    FilePtr file(open_database(path, &load));
    if (!file)
        return load;
    LoadedNodes list;
    for (long offset = 0;; offset += sizeof(NodeFileRecord)) {
        NodeRecord* node = create_node();
        if (!node) {
            load.status = DatabaseLoad::no_memory;
            break;
        }
        if (!read_database_record(file.get(), static_cast<NodeFileRecord*>(node),
                                  sizeof(NodeFileRecord), offset, &load)) {
            delete node;
            break;
        }
        terminate_strings(*node);
        add_loaded(list, node);
    }
    if (database_usable(load))
        *head = list.head;
    else
        free_nodes(list.head);
    return load;
}

DatabaseLoad load_nodes(NodeRecord** head)
{
    return load_nodes_from(NODE_FILE, head);
}
