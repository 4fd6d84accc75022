// Addresses as text in a node description, through the program's own parser and printer.
#pragma once

#include <string>

#include "core/address.h"

// The text of `addr` that parse_address reads back to the same numbers: addr2str's form with
// the domain; a negative number (a wildcard) is written as its 16-bit unsigned value, which
// str2addr reads as the same number. Bytes of the domain that are not UTF-8 show as '?'.
std::string address_text(const Address& addr);

// Parses `text` with str2addr into `out` (all 20 bytes set). Returns false when `text` is not
// an address (str2addr fails, or it holds a NUL character).
bool parse_address(const std::string& text, Address& out);
