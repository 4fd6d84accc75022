// The area database: file areas in fendo.are, held sorted by tag in `areas`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/address_list.h"

#pragma pack(push, 1)
struct AreaFileRecord {
    char name[21];
    char secondary[21];
    char description[80];
    char directory[80];
    char list_template[80];
    char list_name[80];
    uint8_t passthru;
    char group;
    char forward_group;
    uint8_t unused1;
    uint8_t dupe_check;
    uint8_t replace_ok;
    uint8_t unused2;  // 1 in new records
    uint8_t aka_index;
    int16_t dupe_max_count;
    int16_t dupe_max_days;
    int16_t ra_area;
    uint8_t connected_slot[4];
    uint8_t unused3[8];
    uint8_t next_slot[4];
    uint8_t prev_slot[4];
};
#pragma pack(pop)

static_assert(sizeof(AreaFileRecord) == 396);
static_assert(offsetof(AreaFileRecord, passthru) == 362);
static_assert(offsetof(AreaFileRecord, aka_index) == 369);
static_assert(offsetof(AreaFileRecord, ra_area) == 374);
static_assert(offsetof(AreaFileRecord, connected_slot) == 376);
static_assert(offsetof(AreaFileRecord, next_slot) == 388);

// An area in memory: the stored bytes, its connected systems and its list links.
struct AreaRecord : AreaFileRecord {
    AddressList* connected = nullptr;  // sorted by address
    AreaRecord* next = nullptr;
    AreaRecord* prev = nullptr;
};

extern AreaRecord* areas;  // head of the list (smallest tag), or null
extern int areas_changed;  // set by every change of the list or of a connected list

// A new record with the defaults (templates and list name from `cf`), no connected list;
// null when memory is exhausted.
AreaRecord* new_area();
// Compares the tags of two areas byte by byte as unsigned values: negative, 0 or positive.
int area_tag_compare(const AreaRecord* a, const AreaRecord* b);
// Inserts `area` by tag (byte order, case-sensitive) and returns the new head. An area whose
// tag is already present is not inserted; the caller still owns it.
AreaRecord* insert_area(AreaRecord* head, AreaRecord* area);
// Takes `area` out of the list that begins at `head`, joining its neighbours, and returns the
// new head; the caller still owns it.
AreaRecord* remove_area(AreaRecord* head, AreaRecord* area);
// Releases an area and its connected list (null is allowed).
void free_area(AreaRecord* area);
// Takes `area` out of `areas` and releases it; no lookup (core/lookup.h) finds it again.
void delete_area(AreaRecord* area);
// How many areas insert_area has inserted, remove_area taken out and free_area released, in any
// list: an index made of a list before a change is stale.
uint64_t area_list_changes();
