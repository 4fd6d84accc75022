/*
 * Copies text byte by byte, replacing control characters with visible escapes so that the result
 * stays on one line.
 */
#include "system/shown_text.h"

namespace {

bool is_control(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

void append_escape(std::string& out, unsigned char c)
{
    static constexpr char hex[] = "0123456789abcdef";
    switch (c) {
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    default:
        out += "\\x";
        // High digit first: 0x1B becomes "\x1b".
        out += hex[c >> 4];
        out += hex[c & 0x0F];
    }
}

}  // namespace

std::string shown_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // As a signed char, bytes from 80h on would be negative and count as control characters.
        auto c = static_cast<unsigned char>(ch);
        if (is_control(c))
            append_escape(out, c);
        else
            out += ch;
    }
    return out;
}
