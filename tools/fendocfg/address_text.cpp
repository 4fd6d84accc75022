// Address text through str2addr and addr2str.
#include "address_text.h"

#include <cstdio>
#include <cstring>

#include "system/fixed_field.h"
#include "utf8_text.h"

std::string address_text(const Address& addr)
{
    char text[64];
    if (addr.zone >= 0 && addr.net >= 0 && addr.node >= 0 && addr.point >= 0)
        return valid_utf8(addr2str(text, &addr, 1));
    auto u = [](int16_t v) { return static_cast<unsigned>(static_cast<uint16_t>(v)); };
    int n = std::snprintf(text, sizeof text, "%u:%u/%u", u(addr.zone), u(addr.net), u(addr.node));
    if (addr.point != 0)
        std::snprintf(text + n, sizeof text - n, ".%u", u(addr.point));
    std::string result = text;
    std::string_view domain = field_text(addr.domain);
    if (!domain.empty())
        result += "@" + valid_utf8(domain);
    return result;
}

bool parse_address(const std::string& text, Address& out)
{
    std::memset(&out, 0, sizeof out);
    if (text.find('\0') != std::string::npos)
        return false;
    return str2addr(text.c_str(), &out) != nullptr;
}
