/*
 * Judges names by their length and characters alone, without looking at the disk; the DOS field
 * check decides whether the plain-name check applies its stricter rules for long names.
 */
#include "core/file_name_rule.h"

#include <algorithm>
#include <string>

#include "dosfs/dos_pattern.h"

namespace {

bool is_blank_or_control(char c)
{
    // Where char is signed, bytes from 0x80 up would otherwise compare below the blank and be
    // refused.
    unsigned char u = static_cast<unsigned char>(c);
    return u <= ' ' || u == 0x7F;
}

}  // namespace

bool is_plain_file_name(std::string_view name)
{
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("\\/:*?") != std::string_view::npos)
        return false;
    if (!fits_dos_name_field(name) &&
        (name.size() > FILE_NAME_MAX || std::any_of(name.begin(), name.end(), is_blank_or_control)))
        return false;
    return !dos_pattern_match(INBOUND_TIC_PATTERN, std::string(name).c_str());
}

bool fits_dos_name_field(std::string_view name)
{
    return name.size() <= DOS_NAME_FIELD_MAX;
}

bool is_8_3_name(std::string_view name)
{
    // "A.B.C" splits into "A" and "B.C", which is short enough but refused for its second dot.
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    return !base.empty() && base.size() <= 8 && ext.size() <= 3 &&
           ext.find('.') == std::string_view::npos;
}
