/*
 * Escapes control characters by alternating two steps: copy a run of plain bytes, then escape the
 * one control character that ended it. shown_text builds a string this way, while put_shown_text
 * fills a fixed buffer and cuts what does not fit.
 */
#include "system/shown_text.h"

#include <algorithm>
#include <cstring>

namespace {

// Takes an unsigned char because bytes from 80h on, negative as signed char, would count as below
// 20h.
bool is_control(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// The escape of the control character `c` into `out` (room for 4); returns its length.
std::size_t escape_of(unsigned char c, char* out)
{
    static constexpr char hex[] = "0123456789abcdef";
    out[0] = '\\';
    switch (c) {
    case '\t': out[1] = 't'; return 2;
    case '\n': out[1] = 'n'; return 2;
    case '\r': out[1] = 'r'; return 2;
    default:
        out[1] = 'x';
        // High half of the byte, then the low: 1Bh gives "\x1b".
        out[2] = hex[c >> 4];
        out[3] = hex[c & 0x0F];
        return 4;
    }
}

// The length of the run of `text` from `from` that holds no control character.
std::size_t plain_run(std::string_view text, std::size_t from)
{
    std::size_t i = from;
    while (i < text.size() && !is_control(static_cast<unsigned char>(text[i])))
        ++i;
    return i - from;
}

}  // namespace

std::string shown_text(std::string_view text)
{
    std::size_t run = plain_run(text, 0);
    if (run == text.size())
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t i = 0;
    while (i < text.size()) {
        out.append(text.data() + i, run);
        i += run;
        if (i == text.size())
            break;
        char escape[4];
        out.append(escape, escape_of(static_cast<unsigned char>(text[i]), escape));
        // Steps past the escaped character first; the new run is 0 long when another control
        // character follows.
        run = plain_run(text, ++i);
    }
    return out;
}

std::size_t put_shown_text(char* out, std::size_t room, std::string_view text)
{
    std::size_t used = 0;
    for (std::size_t i = 0; i < text.size() && used < room;) {
        std::size_t run = std::min(plain_run(text, i), room - used);
        std::memcpy(out + used, text.data() + i, run);
        used += run;
        i += run;
        if (i == text.size() || used == room)
            break;
        char escape[4];
        // With 2 bytes of room left, 1Bh is cut to "\x", which fills the buffer and ends the loop.
        std::size_t n =
            std::min(escape_of(static_cast<unsigned char>(text[i]), escape), room - used);
        std::memcpy(out + used, escape, n);
        used += n;
        ++i;
    }
    return used;
}
