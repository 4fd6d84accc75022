// The addresses of a list read so far, looked up by their numbers in constant time, for the
// duplicate checks of long lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/address.h"

class EarlierAddresses {
public:
    // The first earlier address that is the same system as `addr` (addr_compare: the same
    // numbers, and the same domain or either without one), or null.
    const Address* same_system(const Address& addr) const;
    // The first earlier address with the same zone, net, node and point, or null.
    const Address* same_numbers(const Address& addr) const;
    void add(const Address& addr);

private:
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    // The earlier addresses with one set of numbers, as positions in `addresses_`.
    struct Numbers {
        std::size_t first = NONE;
        std::size_t first_without_domain = NONE;
        std::unordered_map<std::string, std::size_t> first_in_domain;
    };
    static uint64_t key(const Address& addr);
    const Numbers* numbers(const Address& addr) const;

    std::vector<Address> addresses_;
    std::unordered_map<uint64_t, Numbers> by_numbers_;
};
