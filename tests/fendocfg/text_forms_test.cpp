// Text forms of stored values: addresses, strings that are not UTF-8, TOML strings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <toml++/toml.h>

#include "address_text.h"
#include "toml_text.h"
#include "utf8_text.h"

namespace {

// Clears the whole record first, because the tests compare addresses with memcmp and the bytes
// behind the domain count as well. The domain is copied with its terminator, so it may have at
// most 11 characters for the 12-byte field.
Address make(int16_t zone, int16_t net, int16_t node, int16_t point, const char* domain)
{
    Address a;
    std::memset(&a, 0, sizeof a);
    a.zone = zone;
    a.net = net;
    a.node = node;
    a.point = point;
    std::strcpy(a.domain, domain);
    return a;
}

}  // namespace

TEST(AddressText, ParsesBackToTheSameBytes)
{
    const Address cases[] = {
        make(2, 250, 102, 0, ""), make(2, 250, 102, 7, "fidonet"),
        make(2, -1, -1, -1, ""),  make(2, 250, -1, -1, "fidonet"),
        make(1, 2, 3, -1, ""),    make(-5, 32767, -32768, 1, "abcdefghij"),
    };
    for (const Address& a : cases) {
        std::string text = address_text(a);
        // Left uninitialised, so the memcmp below succeeds only if parse_address sets every byte,
        // including those behind the domain's end.
        Address parsed;
        ASSERT_TRUE(parse_address(text, parsed)) << text;
        EXPECT_EQ(std::memcmp(&parsed, &a, sizeof a), 0) << text;
    }
    EXPECT_EQ(address_text(make(2, 250, 102, 7, "fidonet")), "2:250/102.7@fidonet");
    // A net of -1 in front of an ordinary node is written as its unsigned value, 65536 - 1 =
    // 65535.
    EXPECT_EQ(address_text(make(2, -1, 5, 0, "")), "2:65535/5");
    Address out;
    EXPECT_FALSE(parse_address("250/102", out));
    // The length of 9 takes in the NUL and the x behind it. A parser that stopped at the NUL would
    // see a valid "2:250/1" and accept it.
    EXPECT_FALSE(parse_address(std::string("2:250/1\0x", 9), out));
}

// A stored domain is written as far as the text form can carry it; the rest is left to raw
// bytes. The text always parses.
TEST(AddressText, DomainIsWrittenAsFarAsItIsLettersAndDigits)
{
    Address twelve = make(1, 2, 3, 0, "");
    std::memcpy(twelve.domain, "abcdefghijkl", 12);  // no terminator
    // The domain ends at the first other character, so "fido-net" gives "fido". If that is the
    // very first character, the "@" goes too. The unterminated domain is cut to ten characters.
    const std::pair<Address, std::string> cases[] = {
        {make(1, 2, 3, 0, "fido-net"), "1:2/3@fido"},
        {make(1, 2, 3, 0, "FidoNet"), "1:2/3@FidoNet"},
        {make(1, 2, 3, 4, "\x81x"), "1:2/3.4"},
        {make(1, 2, 3, 0, " x"), "1:2/3"},
        {twelve, "1:2/3@abcdefghij"},
    };
    for (const auto& [addr, text] : cases) {
        EXPECT_EQ(address_text(addr), text);
        Address parsed;
        // Only success is checked, as the parsed address can't equal one whose domain was
        // shortened.
        EXPECT_TRUE(parse_address(address_text(addr), parsed)) << text;
    }
}

TEST(Utf8Text, ReplacesEveryByteOutsideAWellFormedSequence)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"f\xc3\xbcr", "f\xc3\xbcr"},  // ü
        {"f\x81r", "f?r"},             // a code page 437 ü
        {"\xe2\x82\xac \xf0\x9f\x98\x80", "\xe2\x82\xac \xf0\x9f\x98\x80"},
        {"\xc3", "?"},                 // cut sequence
        {"\xc0\xaf", "??"},            // overlong
        {"\xed\xa0\x80", "???"},       // surrogate
        {"\xf4\x90\x80\x80", "????"},  // beyond U+10FFFF
        {"\xe2\x82x", "??x"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(valid_utf8(bytes), text) << bytes;
}

TEST(TomlText, StringsParseBackUnchanged)
{
    // "it's C:\\x" has both an apostrophe and a backslash, so it fits neither a single-quoted TOML
    // string nor a double-quoted one without escapes.
    const std::string cases[] = {
        "",
        "plain",
        "C:\\FIDO\\IN",
        "it's C:\\x",
        "say \"hi\"",
        "tab\tand\nnewline\r",
        std::string("\x01\x1f\x7f", 3),
        "f\xc3\xbcr",
        "%12NAME% [00] %DESC%",
    };
    for (const std::string& s : cases) {
        std::string quoted = toml_string(s);
        toml::table t = toml::parse("k = " + quoted);
        // value() gives an empty optional if the key does not hold a string, and that compares
        // unequal even to the empty case.
        EXPECT_EQ(t["k"].value<std::string>(), s) << quoted;
    }
    // A backslash leads to single quotes, where TOML has no escapes, so DOS paths stay readable.
    // Other plain text gets double quotes.
    EXPECT_EQ(toml_string("C:\\FIDO"), "'C:\\FIDO'");
    EXPECT_EQ(toml_string("plain"), "\"plain\"");
}
