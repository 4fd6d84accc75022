// Reading and computing the raw byte runs of a record.
#include "raw_bytes.h"

#include <cstring>

namespace {

// Turns differences between two records into byte runs and hex text, and writes such runs from a
// TOML table back into a record. Writing the runs of differing_runs over the expected bytes gives
// the actual bytes again. The parsing helpers report failure by their result, and apply_raw turns
// that into an InputError with the place of the key. Runs written before a failure stay in the
// record.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes of an even-length hex text; false when it is empty or not hex.
bool parse_hex(std::string_view hex, std::string& bytes)
{
    if (hex.empty() || hex.size() % 2 != 0)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = hex_digit(hex[i]), low = hex_digit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        // Example: "4f" gives 4 * 16 + 15 = 79.
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

// The decimal offset named by a key; false when the key is not a plain number.
bool parse_offset(std::string_view key, std::size_t& offset)
{
    // Nine digits make at most 999999999, which fits a 32-bit size_t, so the sum below cannot
    // overflow.
    if (key.empty() || key.size() > 9)
        return false;
    offset = 0;
    for (char c : key) {
        if (c < '0' || c > '9')
            return false;
        offset = offset * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
}

}  // namespace

std::vector<ByteRun> differing_runs(const uint8_t* actual, const uint8_t* expected,
                                    std::size_t size)
{
    std::vector<ByteRun> runs;
    // Example: actual 1 2 3 4 against expected 1 0 0 4 gives one run at offset 1 with the bytes 2
    // 3. An equal byte between two differences splits them into two runs.
    for (std::size_t i = 0; i < size;) {
        if (actual[i] == expected[i]) {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < size && actual[i] != expected[i])
            ++i;
        runs.push_back(
            {start, std::string(reinterpret_cast<const char*>(actual + start), i - start)});
    }
    return runs;
}

std::string hex_text(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // Unsigned, because a negative char shifted right would index before the digits.
    for (unsigned char c : bytes) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

void apply_raw(uint8_t* record, std::size_t size, const toml::node& raw, const Where& where)
{
    const toml::table* runs = raw.as_table();
    if (!runs)
        throw InputError(where, "expected a table of OFFSET = \"HEX\" byte runs");
    // toml++ iterates a table in the order of its key text, so "10" comes before "9"; where runs
    // overlap, the later key in that order wins.
    for (auto&& [key, value] : *runs) {
        Where at{where.file, static_cast<int>(key.source().begin.line),
                 where.key + "." + std::string(key.str())};
        std::size_t offset;
        if (!parse_offset(key.str(), offset))
            throw InputError(at, "is not a byte offset (a decimal number)");
        const std::string* hex = value.as_string() ? &value.as_string()->get() : nullptr;
        std::string bytes;
        if (!hex || !parse_hex(*hex, bytes))
            throw InputError(at, "expected a string of hexadecimal byte pairs");
        // The offset is tested first so that size - offset cannot wrap. With size 20 and offset
        // 18, two bytes fit and three are refused.
        if (offset >= size || bytes.size() > size - offset)
            throw InputError(
                at, std::to_string(bytes.size()) +
                        (bytes.size() == 1 ? " byte at offset " : " bytes at offset ") +
                        std::to_string(offset) + (bytes.size() == 1 ? " runs" : " run") +
                        " past the end of the record (" + std::to_string(size) + " bytes)");
        std::memcpy(record + offset, bytes.data(), bytes.size());
    }
}
