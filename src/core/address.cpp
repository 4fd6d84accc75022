// FidoNet addresses: parsing, printing and comparing.
#include "core/address.h"

#include <algorithm>
#include <cstring>

#include "system/fixed_field.h"

namespace {

constexpr std::size_t MAX_TEXT = 127;  // longer text is parsed by its first 127 characters
constexpr std::size_t MAX_NODE_RUN = 10;
constexpr std::size_t MAX_DOMAIN = 10;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_name_char(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'z');
}

// Reads a run of decimal digits (at most `limit` characters), its value reduced to 16 bits,
// and moves `p` behind it.
int16_t read_number(const char*& p, std::size_t limit = MAX_TEXT)
{
    uint16_t value = 0;
    for (std::size_t n = 0; n < limit && is_digit(*p); ++n)
        value = static_cast<uint16_t>(value * 10 + (*p++ - '0'));
    return static_cast<int16_t>(value);
}

// Reads the node run (at most 10 letters and digits); its value is that of the leading digits.
int16_t read_node(const char*& p)
{
    std::size_t run = 0;
    while (run < MAX_NODE_RUN && is_name_char(p[run]))
        ++run;
    const char* digits = p;
    int16_t value = read_number(digits, run);
    p += run;
    return value;
}

// Copies at most 10 letters and digits into the domain, stopping at any other character.
void read_domain(const char* p, char (&domain)[12])
{
    std::size_t n = 0;
    while (n < MAX_DOMAIN && is_name_char(p[n])) {
        domain[n] = p[n];
        ++n;
    }
    domain[n] = '\0';
}

// Behind a '*': an optional domain ends the address.
Address* finish_wildcard(const char* p, Address* out)
{
    if (*p == '@')
        read_domain(p + 1, out->domain);
    return out;
}

// Behind the node number: an optional point and an optional domain.
Address* finish_node(const char* p, Address* out)
{
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            out->point = -1;
            return finish_wildcard(p + 1, out);
        }
        out->point = read_number(p);
    }
    if (*p == '@')
        read_domain(p + 1, out->domain);
    return out;
}

// Writes `value` in decimal at `p` (no terminator); returns the end of its digits.
char* put_number(char* p, int value)
{
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    if (value < 0)
        *p++ = '-';
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (n > 0)
        *p++ = digits[--n];
    return p;
}

}  // namespace

Address* str2addr(const char* text, Address* out)
{
    out->zone = out->net = out->node = out->point = 0;
    std::memset(out->domain, 0, sizeof out->domain);

    char lower[MAX_TEXT + 1];
    std::size_t len = strnlen(text, MAX_TEXT);
    for (std::size_t i = 0; i < len; ++i)
        lower[i] =
            (text[i] >= 'A' && text[i] <= 'Z') ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    lower[len] = '\0';

    const char* p = lower;
    out->zone = read_number(p);
    if (*p++ != ':')
        return nullptr;
    if (*p == '*') {
        out->net = out->node = out->point = -1;
        return finish_wildcard(p + 1, out);
    }
    out->net = read_number(p);
    if (*p++ != '/')
        return nullptr;
    if (*p == '*') {
        out->node = out->point = -1;
        return finish_wildcard(p + 1, out);
    }
    out->node = read_node(p);
    return finish_node(p, out);
}

char* addr2str(char* dest, const Address* addr, int with_domain)
{
    // Printed by hand: it runs several times for every TIC, and sprintf is its whole cost.
    char* p = put_number(dest, addr->zone);
    *p++ = ':';
    p = put_number(p, addr->net);
    *p++ = '/';
    p = put_number(p, addr->node);
    if (addr->point != 0) {
        *p++ = '.';
        p = put_number(p, addr->point);
    }
    std::string_view domain = field_text(addr->domain);
    if (!domain.empty() && with_domain) {
        *p++ = '@';
        p = std::copy(domain.begin(), domain.end(), p);
    }
    *p = '\0';
    return dest;
}

int addr_compare(const Address* a, const Address* b)
{
    if (a->zone != b->zone || a->net != b->net || a->node != b->node || a->point != b->point)
        return 0;
    std::string_view da = field_text(a->domain);
    std::string_view db = field_text(b->domain);
    return da.empty() || db.empty() || da == db;
}

int addr_enum(const Address* a, const Address* b)
{
    const int16_t av[] = {a->zone, a->net, a->node, a->point};
    const int16_t bv[] = {b->zone, b->net, b->node, b->point};
    for (int i = 0; i < 4; ++i)
        if (av[i] != bv[i])
            return static_cast<int16_t>(av[i] - bv[i]);
    return 0;
}

int addr_enum_exact(const Address* addr)
{
    for (int16_t v : {addr->zone, addr->net, addr->node, addr->point})
        if (v < -1 || v > 32766)
            return 0;
    return 1;
}

int compare_security(std::string_view groups, char letter)
{
    return letter != '\0' && groups.find(letter) != std::string_view::npos;
}
