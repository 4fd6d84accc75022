// The node database: connected systems in fendo.nod, held sorted by address in `nodes`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/address.h"

#pragma pack(push, 1)
struct NodeFileRecord {
    Address address;
    char groups[27];
    char forward_groups[27];
    char autoadd_groups[27];
    uint8_t unused1[128];
    char password[40];
    uint8_t files_only;
    uint8_t mgr_allowed;
    uint8_t autocreate;
    uint8_t paused;  // non-zero: the system gets no forwarded or hatched files (see %PAUSE)
    uint8_t mgr_delete;
    uint8_t point_seenbys;
    char unused3;  // 'A' in new records
    char unused4;  // 'A' in new records
    char flavour;
    uint8_t next_slot[4];
    uint8_t prev_slot[4];
};
#pragma pack(pop)

static_assert(sizeof(NodeFileRecord) == 286);
static_assert(offsetof(NodeFileRecord, password) == 229);
static_assert(offsetof(NodeFileRecord, files_only) == 269);
static_assert(offsetof(NodeFileRecord, paused) == 272);
static_assert(offsetof(NodeFileRecord, flavour) == 277);

// A node in memory: the stored bytes and its list links.
struct NodeRecord : NodeFileRecord {
    NodeRecord* next = nullptr;
    NodeRecord* prev = nullptr;
    long record_at = -1;  // where its record lies in fendo.nod; -1 when not read from it
};

extern NodeRecord* nodes;  // head of the list (lowest address), or null

// A new record with the defaults, or null when memory is exhausted.
NodeRecord* create_node();
// Inserts `node` by address (addr_enum) and returns the new head. A node whose address is
// already present is not inserted; the caller still owns it (as with insert_area).
NodeRecord* add_node(NodeRecord* head, NodeRecord* node);
// Releases every node of the list that begins at `head`.
void free_nodes(NodeRecord* head);
// How many nodes add_node has inserted and free_nodes released, in any list: an index made of
// a list before a change is stale.
uint64_t node_list_changes();
