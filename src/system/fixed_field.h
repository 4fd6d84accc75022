// Fixed-width NUL-terminated string fields of stored records.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// Copies `text` into the field, cut to its capacity (N - 1 characters), always terminated.
template <std::size_t N>
void set_field(char (&field)[N], std::string_view text)
{
    std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// True when `text` fits the field without being cut.
template <std::size_t N>
constexpr bool fits_field(const char (&)[N], std::string_view text)
{
    return text.size() <= N - 1;
}

// Makes the field a string: when none of its N bytes is NUL, the last one becomes NUL. Used on
// fields read from files, so that no later string operation runs past the field.
template <std::size_t N>
void terminate_field(char (&field)[N])
{
    if (!std::memchr(field, 0, N))
        field[N - 1] = '\0';
}

// The field's text up to its terminator (or its whole width when it has none).
template <std::size_t N>
std::string_view field_text(const char (&field)[N])
{
    return std::string_view(field, strnlen(field, N));
}
