/*
 * Builds a packet as a stream of little-endian words and NUL-ended strings, then moves it from its
 * temporary name to a free packet name. A caller opens the packet, writes the header once, writes
 * the head and text of each message in turn, ends with the zero word and only then asks for the
 * name. The writers take a plain FILE and keep no state, so the order of the calls alone
 * determines the layout.
 */
#include "outbound/packet.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/config.h"
#include "dosfs/dos_path.h"
#include "dosfs/dos_resolve.h"
#include "system/english_time.h"

namespace {

// The name whose temporary files hold packets being written (it is never a packet itself).
constexpr const char* PKT_TEMP_NAME = "fendo-packet";
// Names tried before a packet is given up: far more packets than one directory holds.
constexpr int PKT_NAME_TRIES = 100000;
// Packet and packed-message type; capability word of a type 2+ header.
constexpr uint16_t PKT_TYPE = 2;
constexpr uint16_t PKT_CAPABILITY = 0x0001;

std::string inbound_path(const std::string& name)
{
    char path[512];
    return dircat(path, cf.inbound_dir, name.c_str());
}

// Stores the low byte first whatever the byte order of the host: 300 (0x012C) becomes 2C 01. The
// cast keeps the low 16 bits, so a negative number is stored as its two's complement.
void put_word(unsigned char* at, int value)
{
    auto word = static_cast<uint16_t>(value);
    at[0] = static_cast<unsigned char>(word & 0xFF);
    at[1] = static_cast<unsigned char>(word >> 8);
}

void write_word(FILE* file, int value)
{
    unsigned char bytes[2];
    put_word(bytes, value);
    fwrite(bytes, 1, sizeof bytes, file);
}

}  // namespace

// The temporary name must be the one remove_pkt_leftovers passes, or packets of a killed run would
// stay behind.
PacketFile open_pkt()
{
    auto packet =
        std::make_unique<ReplacementFile>(inbound_path(PKT_TEMP_NAME), "wb", Replacing::name);
    if (!packet->ok())
        return nullptr;
    return packet;
}

int remove_pkt_leftovers()
{
    return remove_replacement_leftovers(inbound_path(PKT_TEMP_NAME), Replacing::name);
}

void create_pkt_hdr(FILE* file, const Address* dest, const Address* orig, const std::tm& now)
{
    // Starts zeroed, so the offsets not set below go out as zero bytes.
    unsigned char h[PKT_HEADER_SIZE] = {};
    put_word(h + 0, orig->node);
    put_word(h + 2, dest->node);
    put_word(h + 4, now.tm_year + 1900);
    // The month stays zero-based as in std::tm (January is 0), while the year is written in full.
    put_word(h + 6, now.tm_mon);
    put_word(h + 8, now.tm_mday);
    put_word(h + 10, now.tm_hour);
    put_word(h + 12, now.tm_min);
    put_word(h + 14, now.tm_sec);
    put_word(h + 18, PKT_TYPE);
    put_word(h + 20, orig->net);
    put_word(h + 22, dest->net);
    put_word(h + 34, orig->zone);
    put_word(h + 36, dest->zone);
    // The capability word, byte-swapped copy first (validation), then the word itself.
    h[40] = 0x00;
    h[41] = static_cast<unsigned char>(PKT_CAPABILITY);
    put_word(h + 44, PKT_CAPABILITY);
    put_word(h + 46, orig->zone);
    put_word(h + 48, dest->zone);
    put_word(h + 50, orig->point);
    put_word(h + 52, dest->point);
    fwrite(h, 1, sizeof h, file);
}

void write_pkt_msg(FILE* file, const char* to_name, const char* from_name, const char* subject,
                   const Address* dest, const Address* orig, const std::tm& now)
{
    write_word(file, PKT_TYPE);
    write_word(file, orig->node);
    write_word(file, dest->node);
    write_word(file, orig->net);
    write_word(file, dest->net);
    write_word(file, 0);  // attribute
    write_word(file, 0);  // cost
    // The format gives 19 characters with two-digit days and years. The copy stops at 19 of the 20
    // bytes, so a longer text is cut and the field still ends in a NUL.
    char date[PKT_DATE_SIZE] = {};
    std::string text = english_time(now, "%d %b %y  %H:%M:%S");
    std::memcpy(date, text.data(), std::min(text.size(), sizeof date - 1));
    fwrite(date, 1, sizeof date, file);
    pk_str(to_name, file);
    pk_str(from_name, file);
    pk_str(subject, file);
}

void pk_str(const char* text, FILE* file)
{
    fwrite(text, 1, std::strlen(text) + 1, file);
}

void close_pkt(FILE* file)
{
    // The zero stands where the type word of another message would, which is how a reader tells
    // the end from a next message.
    write_word(file, 0);
}

std::string pkt_file_name(uint32_t value)
{
    char name[16];
    std::snprintf(name, sizeof name, "%08x.PKT", static_cast<unsigned>(value));
    return name;
}

uint32_t pkt_name_value(const std::tm& now)
{
    // Day 5 at 14:30:09 gives 0x050e1e09, hence "050e1e09.PKT".
    return static_cast<uint32_t>(now.tm_mday) << 24 | static_cast<uint32_t>(now.tm_hour) << 16 |
           static_cast<uint32_t>(now.tm_min) << 8 | static_cast<uint32_t>(now.tm_sec);
}

int create_pkt_name(ReplacementFile* packet, const std::tm& now, std::string* path)
{
    uint32_t value = pkt_name_value(now);
    // Counting up is plain addition on the whole value: after second 59 (3b) comes 3c, which is no
    // clock time but still a valid name.
    for (int tries = 0; tries < PKT_NAME_TRIES; ++tries, ++value) {
        std::string name = pkt_file_name(value);
        // A name taken in another letter case counts as taken: tossers ignore the case.
        if (dos_exists(inbound_path(name)))
            continue;
        if (packet->commit_new(name)) {
            *path = dos_resolve(inbound_path(name));
            return 1;
        }
        // EEXIST here means the name was taken after the check above, so the next one is tried;
        // another error would not go away with a new name.
        if (errno != EEXIST)
            return 0;
    }
    // Set explicitly, since the last existence check need not have left this value in errno.
    errno = EEXIST;
    return 0;
}
