// fendo.nod: node records one after the other.
#include "core/node_file.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <new>
#include <optional>
#include <vector>

#include "core/node.h"
#include "core/sorted_list.h"
#include "dosfs/dos_file_type.h"
#include "dosfs/dos_open.h"
#include "dosfs/replacement_file.h"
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

// Adds `node` as add_node does, appending in O(1) after the tail; a node whose address is
// there already is released (the first of an address counts).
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
    if (!is_linked(list.head, node)) {
        delete node;
        return;
    }
    // add_node adds at most one element; a new last element follows the old tail.
    if (!list.tail)
        list.tail = list.head;
    else if (list.tail->next)
        list.tail = list.tail->next;
}

// Links the nodes read, in file order and all addr_enum_exact, into the sorted list and returns
// its head. addr_enum is a true order on such addresses, so a stable sort followed by dropping
// all but the first of the same numbers gives the list that add_node gives node by node, in
// n log n. The nodes dropped are released.
NodeRecord* link_exact_by_address(std::vector<NodeRecord*>& read)
{
    auto before = [](const NodeRecord* a, const NodeRecord* b) {
        return addr_enum(&a->address, &b->address) < 0;
    };
    if (!std::is_sorted(read.begin(), read.end(), before))
        std::stable_sort(read.begin(), read.end(), before);
    LoadedNodes list;
    for (NodeRecord* node : read) {
        if (list.tail && addr_enum(&list.tail->address, &node->address) == 0) {
            delete node;
            continue;
        }
        node->prev = list.tail;
        node->next = nullptr;
        (list.tail ? list.tail->next : list.head) = node;
        list.tail = node;
    }
    read.clear();
    return list.head;
}

// Links the nodes read, in file order, into the sorted list as add_node does node by node, and
// returns its head.
NodeRecord* link_by_address(std::vector<NodeRecord*>& read)
{
    bool exact = std::all_of(read.begin(), read.end(), [](const NodeRecord* node) {
        return addr_enum_exact(&node->address) == 1;
    });
    if (exact)
        return link_exact_by_address(read);
    // Where the 16-bit differences may wrap, only the walk itself gives its result.
    LoadedNodes list;
    for (NodeRecord* node : read)
        add_loaded(list, node);
    read.clear();
    return list.head;
}

}  // namespace

DatabaseLoad load_nodes_from(const std::string& path, NodeRecord** head)
{
    *head = nullptr;
    DatabaseLoad load;
    FilePtr file(open_database(path, &load));
    if (!file)
        return load;
    std::vector<NodeRecord*> read;
    try {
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
            node->record_at = offset;
            try {
                read.push_back(node);
            } catch (const std::bad_alloc&) {
                delete node;
                throw;
            }
        }
    } catch (const std::bad_alloc&) {
        load.status = DatabaseLoad::no_memory;
    }
    if (database_usable(load))
        *head = link_by_address(read);
    for (NodeRecord* node : read)
        delete node;
    return load;
}

DatabaseLoad load_nodes(NodeRecord** head)
{
    return load_nodes_from(NODE_FILE, head);
}

int write_node_pauses_to(const NodeRecord* head, const std::string& path)
{
    DosFileType type;
    std::optional<std::string> bytes = dos_read_regular(path, &type);
    if (!bytes) {
        if (type != DosFileType::regular)
            errno = EINVAL;
        return 0;
    }
    for (const NodeRecord* node = head; node; node = node->next) {
        if (node->record_at < 0)
            continue;
        std::size_t at = static_cast<std::size_t>(node->record_at);
        if (at + sizeof(NodeFileRecord) > bytes->size()) {
            errno = EINVAL;
            return 0;
        }
        (*bytes)[at + offsetof(NodeFileRecord, paused)] = static_cast<char>(node->paused);
    }
    ReplacementFile out(path, "wb");
    return out.ok() && std::fwrite(bytes->data(), 1, bytes->size(), out.get()) == bytes->size() &&
           out.commit();
}

int write_node_pauses(const NodeRecord* head)
{
    return write_node_pauses_to(head, NODE_FILE);
}
