// FidoNet addresses: zone:net/node[.point][@domain], their text forms and comparisons.
#pragma once

#include <cstdint>
#include <string_view>

#pragma pack(push, 1)
struct Address {
    int16_t zone;
    int16_t net;      // -1: any net
    int16_t node;     // -1: any node
    int16_t point;    // 0: not a point, -1: any point
    char domain[12];  // lower case, at most 10 characters, "" = no domain
};
#pragma pack(pop)
static_assert(sizeof(Address) == 20);

// Parses `text` into `out`. Returns `out`, or null when the ':' after the zone or the '/'
// after the net is missing (`out` then keeps what was parsed so far).
Address* str2addr(const char* text, Address* out);
// Writes the text form of `addr` into `dest` (at least 64 bytes); returns `dest`.
char* addr2str(char* dest, const Address* addr, int with_domain);
// 1 when both are the same system: equal numbers, and equal domains or either domain empty.
int addr_compare(const Address* a, const Address* b);
// Order by zone, net, node, point (16-bit signed difference of the first that differs).
int addr_enum(const Address* a, const Address* b);
// 1 when every number of `addr` lies in -1..32766. Among such addresses the 16-bit differences
// of addr_enum cannot wrap, so addr_enum is a true order there; else 0.
int addr_enum_exact(const Address* addr);
// 1 when `letter` occurs in `groups` (case-sensitive; NUL never matches), else 0. A group field
// of a record is passed as its field_text, so that a full field is read no further.
int compare_security(std::string_view groups, char letter);
