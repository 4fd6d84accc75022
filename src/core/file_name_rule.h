// What a TIC may name as its file: the rules for names that peers send and that the node
// places, lists and forwards.
#pragma once

#include <cstddef>
#include <string_view>

// The names a toss takes as TICs of their own from the inbound directory.
constexpr const char* INBOUND_TIC_PATTERN = "*.tic";
// The longest file name a TIC may carry (what Linux file systems hold).
constexpr std::size_t FILE_NAME_MAX = 255;
// The longest name that fits a 12-character DOS name field of a stored record.
constexpr std::size_t DOS_NAME_FIELD_MAX = 12;

// True when `name` names one file inside a directory and may be placed, listed and forwarded:
// not empty, no directory part or drive ('\', '/', ':'), no wildcard ('*', '?'), not "." or
// "..", and no name the toss takes as a TIC of its own. A name longer than a DOS name field
// (a long name) has at most FILE_NAME_MAX characters and no blank or control character either;
// a shorter one is taken as the toss always took it.
bool is_plain_file_name(std::string_view name);
// True when `name` fits a 12-character DOS name field (a stored record's, a FILES.BBS column).
bool fits_dos_name_field(std::string_view name);
// True when `name` is a DOS 8.3 name: 1 to 8 characters, then at most one dot and up to 3
// more characters.
bool is_8_3_name(std::string_view name);
