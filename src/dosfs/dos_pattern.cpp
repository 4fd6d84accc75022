/*
 * Matches a name against a DOS pattern with a plain wildcard matcher that backtracks to its last
 * '*'. The special endings ".*" and "." are handled before it, by stripping them and matching the
 * rest against dotless names.
 */
#include "dosfs/dos_pattern.h"

#include <cstring>
#include <string>

#include "system/char_case.h"

namespace {

bool same_letter(char a, char b)
{
    return charLow(static_cast<unsigned char>(a)) == charLow(static_cast<unsigned char>(b));
}

// Plain wildcard match: '*' any run, '?' one character, the rest case-insensitively.
bool wildcard_match(const char* p, const char* n)
{
    const char* star = nullptr;    // pattern position after the last '*'
    const char* resume = nullptr;  // name position that '*' is currently stretched to
    while (*n) {
        if (*p == '*') {
            star = ++p;
            resume = n;
        } else if (*p && (*p == '?' || same_letter(*p, *n))) {
            ++p;
            ++n;
        } else if (star) {
            // The last '*' takes one more character and the rest is tried again. "*AB" against
            // "AAB" fails at the second 'A', then matches once the star covers the first.
            p = star;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*')
        ++p;
    return *p == '\0';
}

bool has_dot(const char* name)
{
    return strchr(name, '.') != nullptr;
}

}  // namespace

bool dos_pattern_match(const char* pattern, const char* name)
{
    std::size_t len = strlen(pattern);
    if (len >= 2 && pattern[len - 2] == '.' && pattern[len - 1] == '*') {
        if (wildcard_match(pattern, name))
            return true;
        return !has_dot(name) && wildcard_match(std::string(pattern, len - 2).c_str(), name);
    }
    // A pattern ending in two dots is excluded here, so ".." is matched literally.
    if (len >= 2 && pattern[len - 1] == '.' && pattern[len - 2] != '.')
        return !has_dot(name) && wildcard_match(std::string(pattern, len - 1).c_str(), name);
    return wildcard_match(pattern, name);
}
