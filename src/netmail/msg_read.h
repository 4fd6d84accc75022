// Reading stored FTS-0001 messages: the header, the text as lines, and the address kludges.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "netmail/msg.h"

// The longest piece of a text line that msg_read_line returns; longer lines come in pieces.
constexpr std::size_t MSG_LINE_MAX = 256;

// Reads the 190-byte header at the position of `file` (opened "rb") into a new Msg, with no
// points and the zones of our own address for its nets. Returns it (release with free_msg), or
// null with err 6 (no memory) or err 7 (file shorter than a header).
Msg* read_msg_hdr(FILE* file);
// Reads the text that follows the header into msg->lines and applies the INTL, FMPT, TOPT and
// MSGID kludges. Returns 1, or 0 with err 7 (seek failed, text empty) or err 6 (no memory; the
// lines read so far stay in the record).
int read_msg_txt(Msg* msg, FILE* file);
// The next text line (without its CR or LF; at most 256 bytes a piece), or nothing at the
// NUL or end of file that ends the text (a last line without line end is dropped).
std::optional<std::string> msg_read_line(FILE* file);
