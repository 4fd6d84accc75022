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
    AddressListElement* cursor = nullptr;  // the one shared iteration position
    AddressListElement* tail = nullptr;    // the last element, so that appending costs O(1)
    // True while the elements are strictly ascending and all addr_enum_exact: an address that
    // sorts after `tail` is then known to be new and to belong at the end.
    bool ascending = true;
};

// A new empty list, or null when memory is exhausted.
AddressList* create_addr_list();
// Releases every element and the list (null is allowed).
void del_addr_list(AddressList* list);
// Cursor to the first element; copies it to `out` and returns `out`, or null when empty.
// Like every operation below it treats a null list as an empty one.
Address* first_addr_in_list(AddressList* list, Address* out);
// Cursor to the next element; copies it to `out` and returns `out`, or null at the end.
Address* next_addr_in_list(AddressList* list, Address* out);
// 1 when some element equals `addr` by addr_compare, else 0. Leaves the cursor on that
// element, or null.
int node_in_list(AddressList* list, const Address* addr);
// Cursor to the element at 0-based position `n`; copies it to `out` and returns `out`, or
// null when there are `n` elements or fewer or `n` is negative.
Address* addr_by_num_in_list(AddressList* list, int n, Address* out);
// 1 when `addr` was added (appended, or inserted in order when `sorted`), 0 when already
// there (for a sorted list: same numbers in any domain) or memory ran out.
int add_node_to_list(AddressList* list, const Address* addr, int sorted);
// Appends `addr` without the membership walk of add_node_to_list, for a caller that has made
// sure that it is new; the cursor is left off the list. 1, or 0 when memory ran out.
int append_addr_to_list(AddressList* list, const Address* addr);
// 1 when the first element equal to `addr` (addr_compare) was removed, else 0. The cursor is
// then on the element before it, or on the new head when the first element was removed.
int rem_node_from_list(AddressList* list, const Address* addr);
// How the on-disk list that load_addrl read ended.
struct AddrlRead {
    enum End {
        whole,       // at its end marker
        cut,         // at the end of the file: inside an element or where a marker belongs
        bad_marker,  // at a marker byte that is neither 1 (an element follows) nor 0 (the end)
    };
    End end = whole;
    long offset = -1;  // cut, bad_marker: where the cut element or the bad marker begins
    int marker = 0;    // bad_marker: the byte found
    long next = -1;    // whole: where the bytes behind the end marker begin
};

// Reads one list in its on-disk form (marker 1 + 20 bytes each, marker 0 at the end) from
// the open binary file; stops at the end of the file, dropping a cut element, and behind a bad
// marker. The list is the one that adding the elements in file order with add_node_to_list
// gives (duplicates dropped, the cursor left alike); when `sorted` and every element is
// addr_enum_exact it is built by a sort, in n log n. Fills `read` (when given) with how the list
// ended. `start`, when not -1, is the stream's position, which the caller knows: it spares the
// tell (a system call) that the offsets in `read` are counted from. Returns the new list of the
// whole elements read, or null when memory is exhausted.
AddressList* load_addrl(FILE* file, int sorted, AddrlRead* read = nullptr, long start = -1);
// Writes the list in its on-disk form (a null list as an empty one). Returns 1, or 0 on a
// write error.
int save_addrl(AddressList* list, FILE* file);
