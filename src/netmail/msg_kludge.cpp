// The address kludges of a message text: INTL, FMPT, TOPT and MSGID.
#include "netmail/msg_kludge.h"

#include <cctype>

#include "netmail/msg_read.h"
#include "system/fixed_field.h"

namespace {

// Kludge names are held in 10 bytes: a longer name is never one of ours.
constexpr std::size_t KLUDGE_NAME_MAX = 9;

// Set at the start of each message's analysis; an INTL line clears it, and from then on a
// MSGID line no longer sets the zones.
bool msgid_zone = true;

bool is_blank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Reads a decimal number (leading white space skipped, optional sign) from the front of
// `text` and removes it. False, with `text` unchanged, when no digit is there. Values beyond
// the 16-bit fields are cut as a 16-bit store would cut them.
bool take_number(std::string_view& text, int16_t& value)
{
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i]))
        ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    if (i == text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return false;
    uint16_t n = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        n = static_cast<uint16_t>(n * 10 + (text[i] - '0'));
    value = static_cast<int16_t>(negative ? -n : n);
    text.remove_prefix(i);
    return true;
}

// The number at the front of `text`, or 0 when it does not start with one.
int16_t number_or_zero(std::string_view text)
{
    int16_t value = 0;
    take_number(text, value);
    return value;
}

// Removes `c` from the front of `text`; false when `text` does not start with it.
bool take_char(std::string_view& text, char c)
{
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

// Reads "zone:net/node" from the front of `text`.
bool take_address(std::string_view& text, int16_t& zone, int16_t& net, int16_t& node)
{
    return take_number(text, zone) && take_char(text, ':') && take_number(text, net) &&
           take_char(text, '/') && take_number(text, node);
}

// INTL " dest-zone:net/node orig-zone:net/node": the destination and the origin zone. A line
// without six readable numbers changes no field.
void apply_intl(std::string_view text, Msg* msg)
{
    msgid_zone = false;
    int16_t dz, dn, dd, oz, on, od;
    if (!take_address(text, dz, dn, dd) || !take_address(text, oz, on, od))
        return;
    msg->dest_zone = dz;
    msg->dest_net = dn;
    msg->dest_node = dd;
    msg->orig_zone = oz;
}

// MSGID ": zone:net/node[.point][@domain] serial": the zones (unless INTL came first) and the
// domain. Every ": " restarts the zone; the first ':' without a blank after it ends it.
void apply_msgid(std::string_view text, Msg* msg)
{
    std::size_t start = 0;
    std::size_t colon = 0;
    for (;; ++colon) {
        if (colon == text.size())
            return;
        if (text[colon] != ':')
            continue;
        if (colon + 1 < text.size() && text[colon + 1] == ' ')
            start = colon + 1;
        else
            break;
    }
    if (msgid_zone)
        msg->dest_zone = msg->orig_zone = number_or_zero(text.substr(start, colon - start));
    std::string_view rest = text.substr(colon + 1);
    std::size_t at = rest.find_first_of("@ ");
    if (at == std::string_view::npos || rest[at] != '@')
        return;
    rest.remove_prefix(at + 1);
    set_field(msg->domain, rest.substr(0, rest.find_first_of(". ")));
}

}  // namespace

void analyze_msg_kludge(std::string_view name, std::string_view text, Msg* msg)
{
    if (name == "TOPT")
        msg->dest_point = number_or_zero(text);
    else if (name == "FMPT")
        msg->orig_point = number_or_zero(text);
    else if (name == "MSGID")
        apply_msgid(text, msg);
    else if (name == "INTL")
        apply_intl(text, msg);
}

int analyze_msg_txt(Msg* msg)
{
    msgid_zone = true;
    for (const MsgLine* line = msg->lines; line; line = line->next) {
        std::string_view text = line->text;
        if (text.empty() || text.front() != '\x01')
            continue;
        text.remove_prefix(1);
        std::size_t end = text.find_first_of(": ");
        if (end == std::string_view::npos)
            end = text.size();
        if (end > KLUDGE_NAME_MAX)
            continue;
        analyze_msg_kludge(text.substr(0, end), text.substr(end), msg);
    }
    return 1;
}
