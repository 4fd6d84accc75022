// Composing netmail in memory and storing it as *.msg files in the netmail directory.
#pragma once

#include <cstdint>

#include "core/address.h"
#include "netmail/msg.h"
#include "netmail/msgid_serial.h"

// Kludge flags of create_msg: words of the FLAGS kludge line.
constexpr uint16_t KLF_KFS = 4;  // " KFS": the mailer deletes the attached file after sending
constexpr uint16_t KLF_TFS = 8;  // " TFS": the mailer truncates the attached file after sending

// A message is written out and continued in a new one when its line count exceeds this.
constexpr int MSG_SPLIT_LINES = 150;

// Number of the next message file to try (0: the netmail directory has not been scanned yet; -1:
// no number from 2 to 32767 is free). Past 32767 the free numbers from 2 on are tried.
extern int16_t next_msg_number;

// A new message from `from` to `to` with Private and Local added to `attribute`, the names and
// subject copied (cut to 35, 35 and 71 characters), the date of now and its kludge lines
// (INTL, FMPT, TOPT, FLAGS, MSGID). Returns it (release with free_msg), or null with err 6.
Msg* create_msg(const Address* to, const Address* from, uint16_t attribute, uint16_t kludge_flags,
                const char* to_name, const char* from_name, const char* subject);
// Appends a copy of `text` as the next line; past 150 lines it stores the message with
// send_msg and goes on in the same record as a continuation, whose MSGID line takes the next
// serial. A part that cannot be stored sets msg->part_lost. No line appended (err 6) when
// memory runs out.
void msg_new_line(Msg* msg, const char* text);
