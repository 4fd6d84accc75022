// Handing files to the mailer: flow-file lines (Binkley-style outbound) or file-attach
// netmail, chosen by cf.outbound_type.
#pragma once

#include <cstdint>

#include "core/address.h"

constexpr uint16_t ATT_HOLD = 0x01;
constexpr uint16_t ATT_DIRECT = 0x02;
constexpr uint16_t ATT_CRASH = 0x04;
constexpr uint16_t ATT_TFS = 0x08;  // the mailer truncates the file after sending
constexpr uint16_t ATT_KFS = 0x10;  // the mailer deletes the file after sending

// Attaches one file to `address`. Flow files: 1 when the line was appended, else 0.
// Netmail: 1 when the attach message was stored, 0 when its path does not fit the subject.
int attach(const Address* address, const char* path, uint16_t flags);
// Attaches a data file and its TIC with the same flags; 1 only when every attach succeeded.
int double_attach(const Address* address, const char* path1, const char* path2, uint16_t flags);
// Attach flags of a flavour letter: 'C' crash, 'D' direct, 'H' hold, anything else 0.
uint16_t translate_file_type(int letter);
// Netmail attribute bits of a flavour letter: 'C' crash, 'D' direct, 'H' hold, else 0.
uint16_t translate_mail_type(int letter);
