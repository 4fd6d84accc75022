// Looking up the sender of a TIC in the node list and its area in the area list.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/address.h"
#include "core/area.h"
#include "core/node.h"

// The areas of a list by tag, for lookups that cost no walk of the list. Valid while the list
// is unchanged.
class AreaIndex {
public:
    explicit AreaIndex(AreaRecord* list);
    // The first area of the list whose tag equals `tag` without regard to (ASCII) letter case,
    // or null.
    AreaRecord* find(const char* tag) const;

private:
    std::unordered_map<std::string, AreaRecord*> first_;  // by tag in lower case
};

// The nodes of a list by address, for lookups that cost no walk of the list. Valid while the
// list is unchanged.
class NodeIndex {
public:
    explicit NodeIndex(NodeRecord* list);
    // The first node of the list whose address equals `address` by addr_compare, or null.
    NodeRecord* find(const Address* address) const;

private:
    // The nodes of each zone, net, node and point, in list order; the domain tells them apart.
    std::unordered_map<uint64_t, std::vector<NodeRecord*>> by_number_;
};

// An area of `areas` with the letters that decide who sees it, copied beside it.
struct AreaLetters {
    AreaRecord* area;
    char group;
    char forward_group;
};

// Every area of `areas` in list order, for walks over all areas that visit only the records
// they pick (a walk of the list itself visits every record, wherever it lies in memory).
// Valid while the list is unchanged.
//
// It and the lookups below keep themselves right: each is made again when `areas` (or `nodes`)
// is another list, or when a list was changed through insert_area, remove_area, free_area,
// add_node or free_nodes since it was made.
const std::vector<AreaLetters>& areas_with_letters();

// The first node of `nodes` whose address equals `address` by addr_compare, or null.
NodeRecord* find_connected_system(const Address* address);

// The first area of `areas` whose tag equals `tag` without regard to case, or null.
AreaRecord* find_area(const char* tag);
