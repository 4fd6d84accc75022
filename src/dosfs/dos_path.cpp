#include "dosfs/dos_path.h"

#include <algorithm>
#include <cstring>

#include "system/shown_text.h"

char* dircat(char* dest, std::size_t size, const char* dir, const char* name)
{
    if (size == 0)
        return dest;
    std::size_t dir_len = strlen(dir);
    bool needs_separator = dir_len > 0 && dir[dir_len - 1] != '\\' && dir[dir_len - 1] != '/';
    std::size_t used = 0;
    auto append = [&](const char* text, std::size_t len) {
        std::size_t n = len < size - 1 - used ? len : size - 1 - used;
        memmove(dest + used, text, n);
        used += n;
    };
    append(dir, dir_len);
    if (needs_separator)
        append("\\", 1);
    append(name, strlen(name));
    dest[used] = '\0';
    return dest;
}

std::string shown_path(std::string_view path)
{
    // Separators first: the escapes that shown_text writes hold backslashes of their own.
    std::string slashed(path);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    return shown_text(slashed);
}
