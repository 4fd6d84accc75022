// Addresses as text in a node description: a strict reader and the printer that matches it.
#pragma once

#include <string>

#include "core/address.h"

// The text of `addr` that parse_address reads back to the same numbers: zone:net/node, then
// .point when the point is not 0, then @domain. A negative number (a wildcard) is written as
// its 16-bit unsigned value, which parse_address reads as the same number. The domain is
// written as far as it is letters and digits (at most 10); stored bytes beyond that are not in
// the text.
std::string address_text(const Address& addr);

// Parses `text` into `out` (all 20 bytes set). The text must be exactly
//     ZONE:NET/NODE[.POINT][@DOMAIN]
// with decimal numbers from 0 to 65535 (65535 is stored as -1, the wildcard); "*" may stand
// for the net, the node or the point, and for everything after it; a point 0 is no point;
// a domain is 1 to 10 letters and digits, stored in lower case. Returns false when `text` is
// not such an address; `problem` (when given) then says why when there is more to say than
// that, and is empty otherwise.
bool parse_address(const std::string& text, Address& out, std::string* problem = nullptr);
