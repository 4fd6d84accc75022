// Stored *.MSG files for whole runs: writing a message as a peer's tosser stores it, and
// reading back what fendo stored, header fields and text lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A message to store. Addresses are "net/node" within the zone of our addresses (the reader
// takes the zone from them); `lines` are written each ending with CR.
struct StoredMsgText {
    std::string from_name = "John Smith";
    std::string to_name = "FenMan";
    std::string subject;
    int16_t orig_net = 0, orig_node = 0, dest_net = 0, dest_node = 0;
    uint16_t attribute = 0;
    std::vector<std::string> lines;
    // The bytes of the stored message: the 190-byte header, the lines, a NUL.
    std::string bytes() const;
};

// A stored message as read back from its file.
struct StoredMsg {
    std::string from_name, to_name, subject, date_time;
    int16_t orig_net = 0, orig_node = 0, dest_net = 0, dest_node = 0;
    uint16_t attribute = 0;
    // The text up to its NUL split at each CR (the LF that ends the text is a line of its own);
    // a last piece without CR counts too.
    std::vector<std::string> lines;
    // The value of the MSGID kludge line ("" when there is none).
    std::string msgid() const;
};

// Reads the stored message `path`; fails the test and returns an empty one when the file holds
// no whole header.
StoredMsg read_stored_msg(const std::string& path);
// Every stored message "<number>.msg" (any letter case) of the directory `dir`, in number
// order.
std::vector<StoredMsg> read_stored_msgs(const std::string& dir);
