// FidoNet packets for the node's own echomail tosser: type 2 with the type 2+ header
// extension, written into cf.inbound_dir. A packet is written under a temporary name that no
// tosser takes and gets its "%08x.PKT" name only once it is complete.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "core/address.h"
#include "dosfs/replacement_file.h"

// Bytes of the packet header and of the terminator that ends a packet.
constexpr std::size_t PKT_HEADER_SIZE = 58;
constexpr std::size_t PKT_TERMINATOR_SIZE = 2;
// Bytes of the date field of a packed message: "%d %b %y  %H:%M:%S" and its NUL.
constexpr std::size_t PKT_DATE_SIZE = 20;

using PacketFile = std::unique_ptr<ReplacementFile>;

// Opens a new packet in cf.inbound_dir under a temporary name. Returns it; null with errno
// when it cannot be created.
PacketFile open_pkt();
// Deletes the temporary packets that a killed run left in cf.inbound_dir. Returns how many.
int remove_pkt_leftovers();

// Writes the 58-byte packet header from `orig` to `dest`, dated `now` (local time).
void create_pkt_hdr(FILE* file, const Address* dest, const Address* orig, const std::tm& now);
// Writes the header of one packed message from `orig` to `dest`, dated `now`: type, nodes,
// nets, attribute and cost 0, the date field, then `to_name`, `from_name` and `subject` each
// with its NUL. The message text and its NUL follow from the caller.
void write_pkt_msg(FILE* file, const char* to_name, const char* from_name, const char* subject,
                   const Address* dest, const Address* orig, const std::tm& now);
// Writes the bytes of `text` and one NUL.
void pk_str(const char* text, FILE* file);
// Writes the terminator (a zero word) after the last message.
void close_pkt(FILE* file);

// The packet name of `value`: eight lower-case hexadecimal digits and ".PKT".
std::string pkt_file_name(uint32_t value);
// The first packet name tried for `now`: day of the month, hour, minute and second, one byte
// each.
uint32_t pkt_name_value(const std::tm& now);

// Finishes the packet (written to disk and checked) and gives it the first free packet name,
// trying pkt_name_value(now) and counting up from there while a name is taken, in any letter
// case. Returns 1 with the packet's path in `path`; 0 with errno when it could not be written
// or named (EEXIST: no free name); the caller then drops `packet`, which removes it.
int create_pkt_name(ReplacementFile* packet, const std::tm& now, std::string* path);
