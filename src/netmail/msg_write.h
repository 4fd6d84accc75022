// Composing netmail in memory and storing it as *.msg files in the netmail directory.
#pragma once

#include <cstdint>

#include "core/address.h"
#include "netmail/msg.h"

// Kludge flags of create_msg: words of the FLAGS kludge line.
constexpr uint16_t KLF_KFS = 4;  // " KFS": the mailer deletes the attached file after sending
constexpr uint16_t KLF_TFS = 8;  // " TFS": the mailer truncates the attached file after sending

// A message is written out and continued in a new one when its line count exceeds this.
constexpr int MSG_SPLIT_LINES = 150;

// Serial of the last MSGID written this run (0: none yet; the first one is the clock reading).
extern uint32_t msgid_serial;
// Number of the next message file (0: the netmail directory has not been scanned yet; -1:
// every number up to 32767 is used up).
extern int16_t next_msg_number;

// A new message from `from` to `to` with Private and Local added to `attribute`, the names and
// subject copied (cut to 35, 35 and 71 characters), the date of now and its kludge lines
// (INTL, FMPT, TOPT, FLAGS, MSGID). Returns it (release with free_msg), or null with err 6.
Msg* create_msg(const Address* to, const Address* from, uint16_t attribute,
                uint16_t kludge_flags, const char* to_name, const char* from_name,
                const char* subject);
// Appends a copy of `text` as the next line; past 150 lines it stores the message with
// send_msg and goes on in the same record as a continuation. No line appended (err 6) when
// memory runs out.
void msg_new_line(Msg* msg, const char* text);
// Appends the lines of the template file `path` with its %-variables filled from `request`.
// Returns 1, or 0 with err 5 and a console message when the file cannot be opened.
int file2msg(Msg* msg, const Msg* request, const char* path);
// Writes `msg` as a stored message to the file `path` (replacing it). Returns 1, or 0 when the
// file cannot be created (err 5) or written.
int msg_out(const Msg* msg, const char* path);
// Stores `msg` in the netmail directory under the next free number; a file that exists already
// is never replaced (the next free number is taken). Returns 1, or 0 (err 5) when it cannot be
// stored; the number is used up either way.
int send_msg(Msg* msg);
// Overwrites the attribute word of the stored message `path`. Nothing happens when the file
// cannot be opened; a failed seek is logged and shown as a warning.
void new_atts(const char* path, uint16_t attribute);
