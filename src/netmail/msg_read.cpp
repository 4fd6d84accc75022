// Reading a stored message: header, text lines, then the kludge analysis.
#include "netmail/msg_read.h"

#include <new>

#include "core/address_list.h"
#include "core/best_fit.h"
#include "core/config.h"
#include "log/error.h"
#include "netmail/msg_kludge.h"
#include "system/fixed_field.h"

namespace {

// The zone of our address for the message's nets: the AKA on the origin net, else the one on
// the destination net, else the main address (0 when we have none).
int16_t derived_zone(const Msg& msg)
{
    Address* aka = best_fit_net(msg.orig_net);
    if (!aka)
        aka = best_fit_net(msg.dest_net);
    Address main_aka;
    if (!aka)
        aka = first_addr_in_list(cf.akas, &main_aka);
    return aka ? aka->zone : 0;
}

}  // namespace

Msg* read_msg_hdr(FILE* file)
{
    Msg* msg = new (std::nothrow) Msg();
    if (!msg) {
        err = ERR_MEMORY;
        return nullptr;
    }
    MsgHeader* header = msg;
    if (fread(header, 1, sizeof(MsgHeader), file) != sizeof(MsgHeader)) {
        err = ERR_READ;
        delete msg;
        return nullptr;
    }
    // The names and the subject are used as strings: never let one run past its field.
    terminate_field(msg->from_name);
    terminate_field(msg->to_name);
    terminate_field(msg->subject);
    terminate_field(msg->date_time);
    msg->dest_point = 0;
    msg->orig_point = 0;
    msg->orig_zone = msg->dest_zone = derived_zone(*msg);
    return msg;
}

std::optional<std::string> msg_read_line(FILE* file)
{
    std::string line;
    while (line.size() < MSG_LINE_MAX) {
        int c = getc(file);
        if (c == EOF || c == '\0')
            return std::nullopt;
        if (c == '\r' || c == '\n')
            return line;
        line += static_cast<char>(c);
    }
    return line;
}

int read_msg_txt(Msg* msg, FILE* file)
{
    free_msg_lines(msg->lines);
    msg->lines = nullptr;
    if (fseek(file, sizeof(MsgHeader), SEEK_SET) != 0) {
        err = ERR_READ;
        return 0;
    }
    MsgLine** tail = &msg->lines;
    try {
        std::optional<std::string> text = msg_read_line(file);
        if (!text) {
            err = ERR_READ;
            return 0;
        }
        for (; text; text = msg_read_line(file)) {
            MsgLine* line = new_msg_line(*text);
            if (!line) {
                err = ERR_MEMORY;
                return 0;
            }
            *tail = line;
            tail = &line->next;
        }
    } catch (const std::bad_alloc&) {
        err = ERR_MEMORY;
        return 0;
    }
    return analyze_msg_txt(msg);
}
