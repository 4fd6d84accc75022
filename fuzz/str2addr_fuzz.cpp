// Fuzzes the address parser: any text parses without reading past it, the domain stays a
// short lower-case name, and an address without negative numbers prints and parses back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/address.h"

namespace {

bool is_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    Address a;
    if (!str2addr(text.c_str(), &a))
        return 0;
    std::size_t length = strnlen(a.domain, sizeof a.domain);
    if (length > 10)
        __builtin_trap();
    for (std::size_t i = 0; i < length; ++i)
        if (!is_name_char(a.domain[i]))
            __builtin_trap();

    char printed[64];
    addr2str(printed, &a, 1);
    if (a.zone < 0 || a.net < 0 || a.node < 0 || a.point < 0)
        return 0;
    Address b;
    if (!str2addr(printed, &b) || addr_enum(&a, &b) != 0 || std::strcmp(a.domain, b.domain) != 0)
        __builtin_trap();
    return 0;
}
