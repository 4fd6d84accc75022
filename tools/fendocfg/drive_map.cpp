// Rewriting drive-letter paths.
#include "drive_map.h"

#include <algorithm>

namespace {

// Mappings are normalised once in add, to an upper-case letter and a directory without trailing
// '/', so rewrite can join directory and rest with exactly one separator.
bool is_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool has_drive(const std::string& path)
{
    return path.size() >= 2 && is_letter(path[0]) && path[1] == ':';
}

}  // namespace

bool DriveMap::add(const std::string& mapping)
{
    if (mapping.size() < 3 || !is_letter(mapping[0]) || mapping[1] != '=')
        return false;
    std::string dir = mapping.substr(2);
    // Stops at one character so that "/" survives for the root test; "C=///" also ends up as the
    // root.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (dir == "/")
        dir.clear();  // the root: "C:\X" becomes "/X"
    // A later mapping of the same letter replaces the earlier one.
    dirs_[upper(mapping[0])] = dir;
    return true;
}

bool DriveMap::maps(const std::string& path) const
{
    return has_drive(path) && dirs_.count(upper(path[0])) > 0;
}

std::string DriveMap::rewrite(const std::string& path) const
{
    if (!maps(path))
        return path;
    const std::string& dir = dirs_.at(upper(path[0]));
    std::string rest = path.substr(2);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    if (rest.empty())
        return dir.empty() ? "/" : dir;
    // A path without a separator after the colon is taken from the mapped directory: with C=/srv,
    // "C:IN" gives "/srv/IN".
    if (rest[0] != '/')
        rest.insert(rest.begin(), '/');
    return dir + rest;
}
