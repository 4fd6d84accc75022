// The address list with its shared cursor, and its on-disk form.
#include "core/address_list.h"

#include <algorithm>
#include <new>
#include <vector>

#include "system/fixed_field.h"

struct AddressListElement {
    Address address;
    AddressListElement* next;
};

namespace {

// Copies the element under the cursor into `out`; null when the cursor is off the list.
Address* copy_cursor(AddressList* list, Address* out)
{
    if (!list->cursor)
        return nullptr;
    *out = list->cursor->address;
    return out;
}

// True when `addr` is known to sort after every element: it then is new and belongs at the end.
bool sorts_after_tail(const AddressList* list, const Address* addr)
{
    return list->ascending && addr_enum_exact(addr) &&
           (!list->tail || addr_enum(&list->tail->address, addr) < 0);
}

void append(AddressList* list, AddressListElement* element)
{
    if (list->tail)
        list->tail->next = element;
    else
        list->head = element;
    list->tail = element;
}

// The ordered walk: insert before the first element not smaller than `element`, or at the
// end; an element with the same four numbers rejects it. Returns 0 when rejected.
int insert_sorted(AddressList* list, AddressListElement* element)
{
    AddressListElement** link = &list->head;
    while (*link) {
        int order = addr_enum(&(*link)->address, &element->address);
        if (order == 0)
            return 0;
        if (order > 0)
            break;
        link = &(*link)->next;
    }
    element->next = *link;
    *link = element;
    if (!element->next)
        list->tail = element;
    return 1;
}

// Reads the elements of one on-disk list, which begins at offset `start` of the stream (-1:
// unknown, then asked), into `out`, in file order, and tells in `how` how it ended. False when
// memory ran out.
bool read_elements(FILE* file, long start, std::vector<Address>& out, AddrlRead& how)
{
    // Where each element begins, counted rather than asked of the stream: a tell costs a call.
    long at = start != -1 ? start : std::ftell(file);
    try {
        for (;; at += 1 + long(sizeof(Address))) {
            int marker = std::fgetc(file);
            Address addr;
            if (marker == 0) {
                how.next = at + 1;
                return true;
            }
            if (marker != EOF && marker != 1) {
                how = {AddrlRead::bad_marker, at, marker};
                return true;
            }
            if (marker == EOF || std::fread(&addr, sizeof addr, 1, file) != 1) {
                how = {AddrlRead::cut, at, 0};
                return true;
            }
            terminate_field(addr.domain);
            out.push_back(addr);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool same_numbers(const Address& a, const Address& b)
{
    return addr_enum(&a, &b) == 0;
}

// Fills the empty `list` with `elements` (in file order, all addr_enum_exact) as adding them
// one by one with add_node_to_list(.., 1) does. addr_enum is a true order on exact addresses,
// so that walk keeps the first of each set of elements with the same numbers, in ascending
// order: a stable sort does the same in n log n. The cursor is left where the walk leaves it:
// on the first match of the last element when that one was refused, else off the list. False
// when memory ran out.
bool fill_exact_sorted(AddressList* list, std::vector<Address> elements)
{
    if (elements.empty())
        return true;
    const Address last = elements.back();
    auto before = [](const Address& a, const Address& b) { return addr_enum(&a, &b) < 0; };
    try {
        if (!std::is_sorted(elements.begin(), elements.end(), before))
            std::stable_sort(elements.begin(), elements.end(), before);
    } catch (const std::bad_alloc&) {
        return false;
    }
    bool last_refused = false;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0 && same_numbers(elements[i - 1], elements[i])) {
            last_refused = last_refused || same_numbers(elements[i], last);
            continue;
        }
        auto* element = new (std::nothrow) AddressListElement{elements[i], nullptr};
        if (!element)
            return false;
        append(list, element);
    }
    list->cursor = nullptr;
    if (last_refused)
        node_in_list(list, &last);
    return true;
}

}  // namespace

AddressList* create_addr_list()
{
    return new (std::nothrow) AddressList;
}

void del_addr_list(AddressList* list)
{
    if (!list)
        return;
    for (AddressListElement* e = list->head; e;) {
        AddressListElement* next = e->next;
        delete e;
        e = next;
    }
    delete list;
}

Address* first_addr_in_list(AddressList* list, Address* out)
{
    if (!list)
        return nullptr;
    list->cursor = list->head;
    return copy_cursor(list, out);
}

Address* next_addr_in_list(AddressList* list, Address* out)
{
    if (!list)
        return nullptr;
    if (list->cursor)
        list->cursor = list->cursor->next;
    return copy_cursor(list, out);
}

int node_in_list(AddressList* list, const Address* addr)
{
    if (!list)
        return 0;
    for (list->cursor = list->head; list->cursor; list->cursor = list->cursor->next)
        if (addr_compare(&list->cursor->address, addr))
            return 1;
    return 0;
}

Address* addr_by_num_in_list(AddressList* list, int n, Address* out)
{
    if (!list)
        return nullptr;
    if (n < 0) {
        list->cursor = nullptr;
        return nullptr;
    }
    list->cursor = list->head;
    for (int i = 0; i < n && list->cursor; ++i)
        list->cursor = list->cursor->next;
    return copy_cursor(list, out);
}

int add_node_to_list(AddressList* list, const Address* addr, int sorted)
{
    if (!list)
        return 0;
    // An address past the tail of an ascending list cannot be present: skip the membership
    // walk, leaving the cursor where that walk would have left it.
    bool after_tail = sorts_after_tail(list, addr);
    if (after_tail)
        list->cursor = nullptr;
    else if (node_in_list(list, addr))
        return 0;

    auto* element = new (std::nothrow) AddressListElement{*addr, nullptr};
    if (!element)
        return 0;
    if (!list->head || !sorted || after_tail) {
        append(list, element);
        list->ascending = after_tail;
        return 1;
    }
    if (!insert_sorted(list, element)) {
        delete element;
        return 0;
    }
    // The walk keeps the list ascending only when the order it used was exact.
    list->ascending = list->ascending && addr_enum_exact(addr);
    return 1;
}

int append_addr_to_list(AddressList* list, const Address* addr)
{
    if (!list)
        return 0;
    auto* element = new (std::nothrow) AddressListElement{*addr, nullptr};
    if (!element)
        return 0;
    list->cursor = nullptr;
    bool ascending = sorts_after_tail(list, addr);
    append(list, element);
    list->ascending = ascending;
    return 1;
}

int rem_node_from_list(AddressList* list, const Address* addr)
{
    if (!list)
        return 0;
    AddressListElement* prev = nullptr;
    for (AddressListElement* e = list->head; e; prev = e, e = e->next) {
        if (!addr_compare(&e->address, addr))
            continue;
        (prev ? prev->next : list->head) = e->next;
        if (list->tail == e)
            list->tail = prev;
        list->cursor = prev ? prev : list->head;
        delete e;
        if (!list->head)
            list->ascending = true;
        return 1;
    }
    list->cursor = nullptr;
    return 0;
}

AddressList* load_addrl(FILE* file, int sorted, AddrlRead* read, long start)
{
    AddrlRead own;
    AddrlRead& how = read ? *read : own;
    how = AddrlRead{};
    AddressList* list = create_addr_list();
    std::vector<Address> elements;
    if (!list || !read_elements(file, start, elements, how)) {
        del_addr_list(list);
        return nullptr;
    }
    bool exact = std::all_of(elements.begin(), elements.end(),
                             [](const Address& a) { return addr_enum_exact(&a) == 1; });
    if (sorted && exact) {
        if (!fill_exact_sorted(list, std::move(elements))) {
            del_addr_list(list);
            return nullptr;
        }
        return list;
    }
    // Where the 16-bit differences may wrap, the result depends on the order of the adds:
    // only the walk itself gives it.
    for (const Address& addr : elements)
        add_node_to_list(list, &addr, sorted);
    return list;
}

int save_addrl(AddressList* list, FILE* file)
{
    Address addr;
    for (Address* a = first_addr_in_list(list, &addr); a; a = next_addr_in_list(list, &addr))
        if (std::fputc(1, file) == EOF || std::fwrite(a, sizeof *a, 1, file) != 1)
            return 0;
    return std::fputc(0, file) != EOF;
}
