// Node databases read through fendo's loader.
#include "loaded_nodes.h"

#include "core/node_file.h"

DatabaseLoad load_node_list(const std::string& path, std::vector<NodeFileRecord>& nodes)
{
    nodes.clear();
    NodeRecord* head = nullptr;
    DatabaseLoad load = load_nodes_from(path, &head);
    for (const NodeRecord* node = head; node; node = node->next)
        nodes.push_back(*node);
    // The vector holds copies of each record's NodeFileRecord part, so the loaded list can be
    // released whole before returning.
    free_nodes(head);
    return load;
}
