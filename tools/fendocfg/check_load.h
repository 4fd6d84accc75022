// Loading a node's three files for the check, as fendo loads them, without ending the process.
#pragma once

#include <string>

#include "core/area.h"
#include "core/node.h"

// The areas and nodes of the node in the current directory; the configuration goes to `cf`.
// Releases both lists when it goes away.
struct LoadedNode {
    AreaRecord* areas = nullptr;
    NodeRecord* nodes = nullptr;
    LoadedNode() = default;
    ~LoadedNode();
    LoadedNode(const LoadedNode&) = delete;
    LoadedNode& operator=(const LoadedNode&) = delete;
};

// Loads fendo.cfg into `cf` and fendo.are and fendo.nod into `node` from the current directory.
// Returns "" when fendo would run on them; otherwise the reason they cannot be used (a file cut
// inside a record among them), for a line of its own. A file of another version is refused
// without asking.
std::string load_node(LoadedNode& node);
