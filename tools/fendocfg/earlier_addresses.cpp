// Earlier addresses of a list, indexed by their numbers and domains.
#include "earlier_addresses.h"

#include <algorithm>

#include "system/fixed_field.h"

// Addresses are kept in the order added, and a hash map leads from their packed numbers to the
// first positions that matter for a lookup. Both lookups therefore return the earliest match
// without scanning the list. The pointers they return hold only until the next add, which may move
// the vector.
uint64_t EarlierAddresses::key(const Address& addr)
{
    // Going through uint16_t stops sign extension: -1 becomes 0xFFFF and cannot spill into the
    // neighbouring numbers.
    auto u = [](int16_t v) { return static_cast<uint64_t>(static_cast<uint16_t>(v)); };
    return u(addr.zone) << 48 | u(addr.net) << 32 | u(addr.node) << 16 | u(addr.point);
}

const EarlierAddresses::Numbers* EarlierAddresses::numbers(const Address& addr) const
{
    auto found = by_numbers_.find(key(addr));
    return found == by_numbers_.end() ? nullptr : &found->second;
}

const Address* EarlierAddresses::same_numbers(const Address& addr) const
{
    const Numbers* same = numbers(addr);
    return same ? &addresses_[same->first] : nullptr;
}

const Address* EarlierAddresses::same_system(const Address& addr) const
{
    const Numbers* same = numbers(addr);
    if (!same)
        return nullptr;
    std::string domain(field_text(addr.domain));
    if (domain.empty())
        return &addresses_[same->first];
    std::size_t first = same->first_without_domain;
    auto in_domain = same->first_in_domain.find(domain);
    // NONE is the largest size_t, so min ignores it. With positions 0 in domain a, 1 without
    // domain and 2 in b, looking up b gives 1.
    if (in_domain != same->first_in_domain.end())
        first = std::min(first, in_domain->second);
    return first == NONE ? nullptr : &addresses_[first];
}

void EarlierAddresses::add(const Address& addr)
{
    std::size_t at = addresses_.size();
    addresses_.push_back(addr);
    Numbers& same = by_numbers_[key(addr)];
    if (same.first == NONE)
        same.first = at;
    std::string domain(field_text(addr.domain));
    if (domain.empty()) {
        if (same.first_without_domain == NONE)
            same.first_without_domain = at;
    } else {
        // emplace leaves an existing entry alone, so the first position stays.
        same.first_in_domain.emplace(domain, at);
    }
}
