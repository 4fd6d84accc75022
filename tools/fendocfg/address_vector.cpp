// Copying between address lists and vectors.
#include "address_vector.h"

// Copies core address lists into vectors and vectors into newly created lists, element by element
// and in order.
std::vector<Address> list_addresses(AddressList* list)
{
    std::vector<Address> addresses;
    Address addr;
    for (Address* a = first_addr_in_list(list, &addr); a; a = next_addr_in_list(list, &addr))
        addresses.push_back(*a);
    return addresses;
}

AddressListPtr make_address_list(const std::vector<Address>& addresses)
{
    AddressListPtr list(create_addr_list());
    if (!list)
        return nullptr;
    // An early return frees the partly filled list through AddressListPtr.
    for (const Address& addr : addresses)
        if (!append_addr_to_list(list.get(), &addr))
            return nullptr;
    return list;
}
