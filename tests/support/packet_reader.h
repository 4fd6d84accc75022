// Reads back the type-2 packets that fendo writes: the header and every packed message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One packed message as it stands in a packet.
struct PackedMsg {
    uint16_t orig_node = 0, dest_node = 0, orig_net = 0, dest_net = 0, attribute = 0, cost = 0;
    std::string date;  // the 20-byte date field up to its NUL
    std::string to, from, subject;
    std::string text;  // up to its NUL, CRs as they are
};

// A packet read back; `ok` is false (and `error` says why) when its bytes are not a packet.
struct ReadPacket {
    bool ok = false;
    std::string error;
    std::vector<uint16_t> header_words;  // the 29 words of the 58-byte header
    std::vector<PackedMsg> messages;
    bool terminated = false;  // the two-byte terminator ends the file, with nothing after it
};

// Parses the bytes of a packet file.
ReadPacket read_packet(const std::string& bytes);
