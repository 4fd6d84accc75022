/*
 * Creates and releases messages and their lines, turning a failed allocation into null instead of
 * an exception.
 */
#include "netmail/msg.h"

#include <new>

MsgLine* new_msg_line(std::string_view text)
{
    try {
        return new MsgLine{std::string(text), nullptr};
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void free_msg_lines(MsgLine* first)
{
    while (first) {
        // Saved first, because the delete destroys the link.
        MsgLine* next = first->next;
        delete first;
        first = next;
    }
}

void free_msg(Msg* msg)
{
    if (!msg)
        return;
    free_msg_lines(msg->lines);
    delete msg;
}
