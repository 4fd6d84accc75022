// Helpers shared by the core tests: addresses from text, record bytes, list contents.
#pragma once

#include <string>
#include <vector>

#include "core/address.h"
#include "core/address_list.h"

// Parses `text`; fails the test when it is not an address.
Address addr(const char* text);
// The text form with domain.
std::string text_of(const Address& a);
// The bytes of a record as it is stored.
template <class T>
std::string bytes_of(const T& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}
// The on-disk form of a list holding `addrs` in this order.
std::string list_bytes(const std::vector<Address>& addrs);
// A list built from the texts with add_node_to_list (all must be added).
AddressList* make_list(const std::vector<const char*>& texts, int sorted);
// The list in its on-disk form, as save_addrl writes it.
std::string saved(AddressList* list);
// The text forms (with domain) of the list's elements in list order.
std::vector<std::string> list_texts(AddressList* list);
