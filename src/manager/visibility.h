// Which areas a connected system may see and connect to.
#pragma once

#include <string_view>

#include "core/area.h"
#include "core/node.h"

// The group letters of a node that decide what it sees, read once for a walk over many areas.
struct NodeGroups {
    std::string_view groups;
    std::string_view forward_groups;
};

// The groups and forward groups of `node`; valid while the node record is.
NodeGroups node_groups(const NodeRecord* node);
// area_open_to for an area of these group letters and the node whose groups these are.
int area_open_to(char group, char forward_group, const NodeGroups& groups);
// 1 when the node's groups hold the area's group letter, or its forward groups hold the
// area's forward group letter; else 0.
int area_open_to(const AreaRecord* area, const NodeRecord* node);
