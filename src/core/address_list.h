// The address list: a singly linked list of addresses with one shared cursor.
//
// Callers never see elements: every access copies an address into the caller's buffer. The
// list is sorted (by addr_enum) or in file order, depending on how elements were added.
#pragma once

#include <cstdio>

#include "core/address.h"

struct AddressListElement;

struct AddressList {
    AddressListElement* head = nullptr;
    AddressListElement* cursor = nullptr;
};

// A new empty list, or null when memory is exhausted.
AddressList* create_addr_list();
// Releases every element and the list.
void del_addr_list(AddressList* list);
// Cursor to the first element; copies it to `out` and returns `out`, or null when empty.
Address* first_addr_in_list(AddressList* list, Address* out);
// Cursor to the next element; copies it to `out` and returns `out`, or null at the end.
Address* next_addr_in_list(AddressList* list, Address* out);
// 1 when some element equals `addr` by addr_compare, else 0.
int node_in_list(AddressList* list, const Address* addr);
// Copies the element at 0-based position `n` to `out` and returns `out`, or null.
Address* addr_by_num_in_list(AddressList* list, int n, Address* out);
// 1 when `addr` was added (appended, or inserted in order when `sorted`), 0 when already
// there (for a sorted list: same numbers in any domain) or memory ran out.
int add_node_to_list(AddressList* list, const Address* addr, int sorted);
// 1 when an element equal to `addr` was removed, else 0.
int rem_node_from_list(AddressList* list, const Address* addr);
// Reads one list in its on-disk form (marker 1 + 20 bytes each, marker 0 at the end) from
// the open binary file; stops at the end of the file. Returns the new list.
AddressList* load_addrl(FILE* file, int sorted);
// Writes the list in its on-disk form. Returns 1, or 0 on a write error.
int save_addrl(AddressList* list, FILE* file);
