// Joining DOS path pieces.
#pragma once

#include <cstddef>

// Writes `dir` and `name` into `dest` (capacity `size` bytes, always NUL-terminated, cut to
// fit), joined by one backslash, or with none when `dir` is empty or already ends in '\' or
// '/'. Returns `dest`.
char* dircat(char* dest, std::size_t size, const char* dir, const char* name);

template <std::size_t N>
char* dircat(char (&dest)[N], const char* dir, const char* name)
{
    return dircat(dest, N, dir, name);
}
