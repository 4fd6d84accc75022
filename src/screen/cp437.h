// Code page 437, the character set of the screen cells, and its Unicode equivalents.
#pragma once

#include <cstdint>
#include <string>

// The Unicode code point shown for `c`; 00h shows as a space, 01h to 1Fh as the PC glyphs (U+263A
// ...).
uint32_t cp437_code_point(uint8_t c);
// Appends the UTF-8 form of `c` to `out`.
void cp437_append_utf8(std::string& out, uint8_t c);
// Writes the UTF-8 form of `c` (at most CP437_UTF8_MAX bytes) at `out`; returns the end.
constexpr int CP437_UTF8_MAX = 3;
char* cp437_put_utf8(char* out, uint8_t c);
// The code page 437 character of the code point `cp` (0x20 to 0xFF range of the code page),
// or -1 when the code page has none.
int cp437_from_code_point(uint32_t cp);
