// Composing a message: header, kludge lines, and appending text with the split at 150 lines.
#include "netmail/msg_write.h"

#include <cstdio>
#include <ctime>
#include <new>
#include <string>

#include "core/config.h"
#include "log/error.h"
#include "netmail/msg_store.h"
#include "system/english_time.h"
#include "system/fixed_field.h"
#include "system/local_time.h"

uint32_t msgid_serial = 0;

namespace {

// The line count of a message right after its kludge lines, however many there are.
constexpr int16_t KLUDGE_LINE_COUNT = 4;

// The FTS-0001 date of `when` in local time, "dd Mon yy  hh:mm:ss", with English month names
// whatever the locale.
std::string fts_date(std::time_t when)
{
    std::tm local{};
    local_time(when, &local);
    return english_time(local, "%d %b %y  %H:%M:%S");
}

// The FLAGS kludge words of a message: " DIR", " KFS", " TFS" as they apply.
std::string flag_words(uint16_t attribute, uint16_t kludge_flags)
{
    std::string words;
    if (attribute & MSG_ATTR_DIRECT)
        words += " DIR";
    if (kludge_flags & KLF_KFS)
        words += " KFS";
    if (kludge_flags & KLF_TFS)
        words += " TFS";
    return words;
}

// The serial of a MSGID line as it ends the line: eight upper-case hexadecimal digits, CR.
std::string serial_text(uint32_t serial)
{
    char text[16];
    snprintf(text, sizeof text, "%08lX\r", static_cast<unsigned long>(serial));
    return text;
}

// Appends the kludge lines of a new message: INTL, FMPT, TOPT, FLAGS, MSGID.
void add_kludges(Msg* msg, const Address& to, const Address& from, uint16_t kludge_flags)
{
    char line[128];
    if (to.zone != from.zone || cf.always_intl) {
        snprintf(line, sizeof line, "\x01INTL %d:%d/%d %d:%d/%d\r", to.zone, to.net, to.node,
                 from.zone, from.net, from.node);
        msg_new_line(msg, line);
    }
    if (from.point) {
        snprintf(line, sizeof line, "\001FMPT %d\r", from.point);
        msg_new_line(msg, line);
    }
    if (to.point) {
        snprintf(line, sizeof line, "\x01TOPT %d\r", to.point);
        msg_new_line(msg, line);
    }
    std::string flags = flag_words(msg->attribute, kludge_flags);
    if (!flags.empty())
        msg_new_line(msg, ("\001FLAGS" + flags + "\r").c_str());
    std::string msgid = "\x01MSGID: " + std::to_string(from.zone) + ":" + std::to_string(from.net) +
                        "/" + std::to_string(from.node);
    if (from.point)
        msgid += "." + std::to_string(from.point);
    std::string_view domain = field_text(from.domain);
    if (!domain.empty())
        msgid += "@" + std::string(domain);
    msg_new_line(msg, (msgid + " " + serial_text(msgid_serial)).c_str());
}

// Gives the MSGID line of a message the next serial, so that each part of a split message
// has an identity of its own and no tosser takes a later part for a dupe of the first.
void renew_msgid(Msg* msg)
{
    for (MsgLine* line = msg->lines; line && line->text.starts_with('\x01'); line = line->next) {
        std::size_t blank = line->text.rfind(' ');
        if (line->text.starts_with("\x01MSGID: ") && blank != std::string::npos) {
            line->text.replace(blank + 1, std::string::npos, serial_text(next_msgid_serial()));
            return;
        }
    }
}

// The last line of the run of kludge lines (first byte 0x01) at the head of the text, or null.
MsgLine* last_kludge_line(Msg* msg)
{
    MsgLine* last = nullptr;
    for (MsgLine* line = msg->lines; line && line->text.starts_with('\x01'); line = line->next)
        last = line;
    return last;
}

// Stores the finished part of a message that grew too long and starts its continuation in
// the same record: same header and kludge lines but the next MSGID serial, the text released.
void split_msg(Msg* msg)
{
    msg->line_count = 0;
    msg_new_line(msg, " Continued next message....\r");
    if (!send_msg(msg))
        msg->part_lost = true;
    renew_msgid(msg);
    MsgLine* last = last_kludge_line(msg);
    MsgLine** rest = last ? &last->next : &msg->lines;
    free_msg_lines(*rest);
    *rest = nullptr;
    msg->line_count = KLUDGE_LINE_COUNT - 1;
    msg_new_line(msg, " Continued from last message\r\r");
}

}  // namespace

uint32_t next_msgid_serial()
{
    msgid_serial = msgid_serial ? msgid_serial + 1 : static_cast<uint32_t>(std::time(nullptr));
    return msgid_serial;
}

Msg* create_msg(const Address* to, const Address* from, uint16_t attribute, uint16_t kludge_flags,
                const char* to_name, const char* from_name, const char* subject)
{
    std::time_t now = std::time(nullptr);
    next_msgid_serial();
    Msg* msg = new (std::nothrow) Msg();
    if (!msg) {
        err = ERR_MEMORY;
        return nullptr;
    }
    msg->dest_zone = to->zone;
    msg->dest_net = to->net;
    msg->dest_node = to->node;
    msg->dest_point = to->point;
    msg->orig_zone = from->zone;
    msg->orig_net = from->net;
    msg->orig_node = from->node;
    msg->orig_point = from->point;
    msg->attribute = attribute | MSG_ATTR_PRIVATE | MSG_ATTR_LOCAL;
    set_field(msg->from_name, from_name);
    set_field(msg->to_name, to_name);
    set_field(msg->subject, subject);
    set_field(msg->date_time, fts_date(now));
    add_kludges(msg, *to, *from, kludge_flags);
    msg->line_count = KLUDGE_LINE_COUNT;
    return msg;
}

void msg_new_line(Msg* msg, const char* text)
{
    MsgLine* line = new_msg_line(text);
    if (!line) {
        err = ERR_MEMORY;
        return;
    }
    MsgLine** tail = &msg->lines;
    while (*tail)
        tail = &(*tail)->next;
    *tail = line;
    if (++msg->line_count > MSG_SPLIT_LINES)
        split_msg(msg);
}
