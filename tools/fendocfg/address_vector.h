// Address lists of the core as vectors, and back, in list order.
#pragma once

#include <memory>
#include <vector>

#include "core/address_list.h"

struct AddressListDeleter {
    void operator()(AddressList* list) const { del_addr_list(list); }
};
using AddressListPtr = std::unique_ptr<AddressList, AddressListDeleter>;

// The elements of `list` in list order (empty for null).
std::vector<Address> list_addresses(AddressList* list);

// A file-order list holding `addresses`, which the caller has checked for repeated systems;
// null when memory ran out.
AddressListPtr make_address_list(const std::vector<Address>& addresses);
