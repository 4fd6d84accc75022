// ASCII case conversion as DOS does it.
#pragma once

#include <string>
#include <string_view>

// 'a'..'z' <-> 'A'..'Z'; every other value (bytes from 0x80 on, negative chars) is returned
// unchanged.
// Inline: they are asked for every byte of every name that is hashed or compared.
inline int charUp(int c)
{
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}
inline int charLow(int c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// `text` with charUp (charLow) applied to every byte.
std::string upper_text(std::string_view text);
std::string lower_text(std::string_view text);

// True when `a` and `b` are the same text without regard to (ASCII) letter case.
bool same_text_any_case(std::string_view a, std::string_view b);
