// Joining and splitting DOS paths, and paths as Fendo shows them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Writes `dir` and `name` into `dest` (capacity `size` bytes, always NUL-terminated, cut to
// fit), joined by one backslash, or with none when `dir` is empty or already ends in '\' or
// '/'. Returns `dest`.
char* dircat(char* dest, std::size_t size, const char* dir, const char* name);

template <std::size_t N>
char* dircat(char (&dest)[N], const char* dir, const char* name)
{
    return dircat(dest, N, dir, name);
}

// `dir` and `name` joined as dircat joins them, without a limit on the length.
std::string path_joined(std::string_view dir, std::string_view name);

// The last component of `path`: what follows its last '\' or '/' (all of it when it has none).
std::string_view path_name(std::string_view path);
// The directory part of `path` up to and including its last '\' or '/' ("" when it has none):
// what a name is appended to.
std::string_view path_prefix(std::string_view path);
// The directory part of `path` without its last separator: "" when it has none, the separator
// itself for a name in the root ("/NAME" gives "/").
std::string_view path_dir(std::string_view path);

// `path` as the screen and the log show it: each '\' (of a join or of a DOS configuration)
// as '/', control characters escaped as shown_text does. The path used on disk is unchanged.
std::string shown_path(std::string_view path);
