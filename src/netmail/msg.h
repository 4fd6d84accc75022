// One netmail message in memory: the FTS-0001 stored header and the text as lines.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr uint16_t MSG_ATTR_PRIVATE = 0x0001;
constexpr uint16_t MSG_ATTR_CRASH = 0x0002;
constexpr uint16_t MSG_ATTR_RECEIVED = 0x0004;
constexpr uint16_t MSG_ATTR_FILE_ATTACHED = 0x0010;
constexpr uint16_t MSG_ATTR_KILL_SENT = 0x0080;
constexpr uint16_t MSG_ATTR_LOCAL = 0x0100;
constexpr uint16_t MSG_ATTR_HOLD = 0x0200;
constexpr uint16_t MSG_ATTR_DIRECT = 0x0400;

// The stored header is read and written as it lies in memory, so its 16-bit fields are
// little-endian on disk only on a little-endian machine.
static_assert(std::endian::native == std::endian::little);

#pragma pack(push, 1)
// The 190-byte stored header, little-endian.
struct MsgHeader {
    char from_name[36];
    char to_name[36];
    char subject[72];
    char date_time[20];
    uint16_t times_read;
    int16_t dest_node;
    int16_t orig_node;
    uint16_t cost;
    int16_t orig_net;
    int16_t dest_net;
    int16_t dest_zone;
    int16_t orig_zone;
    int16_t dest_point;
    int16_t orig_point;
    uint16_t reply_to;
    uint16_t attribute;
    uint16_t next_reply;
};
#pragma pack(pop)
static_assert(sizeof(MsgHeader) == 190);
static_assert(offsetof(MsgHeader, times_read) == 164);
static_assert(offsetof(MsgHeader, dest_node) == 166);
static_assert(offsetof(MsgHeader, orig_net) == 172);
static_assert(offsetof(MsgHeader, dest_zone) == 176);
static_assert(offsetof(MsgHeader, orig_point) == 182);
static_assert(offsetof(MsgHeader, attribute) == 186);

struct MsgLine {
    std::string text;
    MsgLine* next = nullptr;
};

// A message: the stored header and what exists only in memory.
struct Msg : MsgHeader {
    MsgLine* lines = nullptr;  // owned, in order
    char domain[12] = {};      // from the MSGID kludge, "" if none
    int16_t line_count = 0;    // lines counted towards the split limit (writer)
    bool part_lost = false;    // a part that a split stored could not be written (writer)
};

// A new line holding a copy of `text`, or null when memory runs out.
MsgLine* new_msg_line(std::string_view text);
// Releases `first` and every line after it (null is allowed).
void free_msg_lines(MsgLine* first);
// Releases every line and the record (null is allowed).
void free_msg(Msg* msg);
