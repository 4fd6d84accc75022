// Handing files to the mailer: flow-file lines (Binkley-style outbound) or file-attach
// netmail, chosen by cf.outbound_type.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/address.h"

constexpr uint16_t ATT_HOLD = 0x01;
constexpr uint16_t ATT_DIRECT = 0x02;
constexpr uint16_t ATT_CRASH = 0x04;
constexpr uint16_t ATT_TFS = 0x08;  // the mailer truncates the file after sending
constexpr uint16_t ATT_KFS = 0x10;  // the mailer deletes the file after sending

// The longest path (or pair of paths) a file-attach message can carry in its subject.
constexpr std::size_t ATTACH_SUBJECT_MAX = 71;

// Attaches one file to `address`. Flow files: 1 when the line was appended while the node was
// held (see free_node), else 0. Netmail: 1 when the attach message was stored, 0 when its path
// (as given: the form the mailer opens) does not fit the subject (reported on screen and in the
// log with its length, errno ENAMETOOLONG) or the message was not stored.
int attach(const Address* address, const char* path, uint16_t flags);
// Attaches a data file and its TIC with the same flags (flow files: both lines under one hold
// of the node; netmail: one message when both paths fit one subject, else one each).
// Returns 1 only when every attach succeeded; the second is not tried after a failed first.
int double_attach(const Address* address, const char* path1, const char* path2, uint16_t flags);
// Attaches a file with `flags` and its TIC with `flags` and ATT_KFS (the mailer deletes it).
// Flow files: both lines in one append under one hold of the node, so that neither is there
// without the other; netmail: one attach each. Returns 1 only when both succeeded; the TIC is
// not tried after a failed file.
int attach_with_tic(const Address* address, const char* file, const char* tic, uint16_t flags);
