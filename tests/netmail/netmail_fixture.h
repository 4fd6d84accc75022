// Shared set-up of the netmail tests: our addresses, a netmail directory in a fresh temporary
// directory, fresh writer counters, and helpers for stored-message bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/address.h"
#include "netmail/msg.h"
#include "support/temp_dir.h"

class NetmailFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces our AKA list with `akas` (first = main address).
    void use_akas(const std::vector<const char*>& akas);
    // The path of `name` in the temporary directory.
    std::string path(const std::string& name) const { return dir / name; }
    // The path of `name` in the netmail directory (<temp>/netmail, set as cf.netmail_dir).
    std::string netmail(const std::string& name) const { return dir / ("netmail/" + name); }
    // The names of the files in the netmail directory, sorted.
    std::vector<std::string> netmail_files() const;

    TempDir dir;
};

// Parses `text` as an address; fails the test when it is not one.
Address addr(const char* text);
// "zone:net/node.point" of a message's destination or origin.
std::string dest_of(const Msg& msg);
std::string orig_of(const Msg& msg);

// A stored header with these fields (all others 0) as its 190 bytes.
struct HeaderFields {
    const char* from = "John Smith";
    const char* to = "FenMan";
    const char* subject = "secret";
    int16_t orig_net = 0, orig_node = 0, dest_net = 0, dest_node = 0;
    int16_t orig_zone = 0, dest_zone = 0, orig_point = 0, dest_point = 0;
    uint16_t attribute = 0;
};
std::string header_bytes(const HeaderFields& fields);

// A 16-bit little-endian word at `offset` of `bytes`.
uint16_t word_at(const std::string& bytes, std::size_t offset);

// Reads the message file `path` (header, and text when `with_text`); null when the header
// cannot be read. The text's result goes to `text_rc` when given.
Msg* read_msg_file(const std::string& path, bool with_text = true, int* text_rc = nullptr);
// The texts of the message's lines in order.
std::vector<std::string> line_texts(const Msg& msg);
