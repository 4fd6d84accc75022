#include "dosfs/dos_path.h"

#include <algorithm>
#include <cstring>

#include "system/shown_text.h"

namespace {

// True when a name joined to `dir` needs a backslash between them: `dir` is not empty and
// does not end in a separator.
bool needs_separator(std::string_view dir)
{
    return !dir.empty() && dir.back() != '\\' && dir.back() != '/';
}

}  // namespace

char* dircat(char* dest, std::size_t size, const char* dir, const char* name)
{
    if (size == 0)
        return dest;
    std::size_t dir_len = strlen(dir);
    std::size_t used = 0;
    auto append = [&](const char* text, std::size_t len) {
        std::size_t n = len < size - 1 - used ? len : size - 1 - used;
        memmove(dest + used, text, n);
        used += n;
    };
    bool separated = needs_separator(std::string_view(dir, dir_len));
    append(dir, dir_len);
    if (separated)
        append("\\", 1);
    append(name, strlen(name));
    dest[used] = '\0';
    return dest;
}

std::string path_joined(std::string_view dir, std::string_view name)
{
    std::string joined(dir);
    if (needs_separator(dir))
        joined += '\\';
    joined += name;
    return joined;
}

std::string_view path_name(std::string_view path)
{
    std::size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view path_prefix(std::string_view path)
{
    std::size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1);
}

std::string_view path_dir(std::string_view path)
{
    std::size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut == 0 ? 1 : cut);
}

std::string shown_path(std::string_view path)
{
    // Separators first: the escapes that shown_text writes hold backslashes of their own.
    std::string slashed(path);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    return shown_text(slashed);
}
