// The flavour letter of a connected system as attach flags or netmail attribute bits.
#include "outbound/flavour.h"

#include "netmail/msg.h"
#include "outbound/attach.h"

uint16_t translate_file_type(int letter)
{
    switch (static_cast<unsigned char>(letter)) {
    case 'C': return ATT_CRASH;
    case 'D': return ATT_DIRECT;
    case 'H': return ATT_HOLD;
    default: return 0;
    }
}

uint16_t translate_mail_type(int letter)
{
    switch (static_cast<unsigned char>(letter)) {
    case 'C': return MSG_ATTR_CRASH;
    case 'D': return MSG_ATTR_DIRECT;
    case 'H': return MSG_ATTR_HOLD;
    default: return 0;
    }
}
