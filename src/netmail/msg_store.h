// Storing messages as *.MSG files in the netmail directory.
#pragma once

#include <cstdint>

#include "netmail/msg.h"

// Writes `msg` as a stored message to the file `path` (replacing it). Returns 1, or 0 when the
// file cannot be created (err 5) or written.
int msg_out(const Msg* msg, const char* path);
// Stores `msg` in the netmail directory under the next free number; a file that exists already
// is never replaced (the next free number is taken). Returns 1, or 0 (err 5) when it cannot be
// stored; the number is used up either way.
int send_msg(Msg* msg);
// Overwrites the attribute word of the stored message `path`. Returns 1; 0 when the file
// cannot be opened (nothing shown) or the word cannot be written (logged and shown as a
// warning).
int new_atts(const char* path, uint16_t attribute);
