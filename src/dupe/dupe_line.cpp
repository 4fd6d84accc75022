#include "dupe/dupe_line.h"

#include <array>
#include <cstring>

namespace {

constexpr size_t CHUNK = 64 * 1024;  // bytes read from the file at a time

// Character classes for the parser: the value of a hexadecimal digit, or NOT_HEX; BLANK for a
// blank as "%s" sees it (space, tab, line feed, vertical tab, form feed, carriage return).
constexpr uint8_t NOT_HEX = 0x20;
constexpr uint8_t BLANK = 0x40;

constexpr std::array<uint8_t, 256> make_classes()
{
    std::array<uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        uint8_t value = NOT_HEX;
        if (c >= '0' && c <= '9')
            value = static_cast<uint8_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            value = static_cast<uint8_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            value = static_cast<uint8_t>(c - 'a' + 10);
        if (c == ' ' || (c >= '\t' && c <= '\r'))
            value |= BLANK;
        classes[static_cast<size_t>(c)] = value;
    }
    return classes;
}

constexpr std::array<uint8_t, 256> CLASSES = make_classes();

uint8_t class_of(const char* c)
{
    return CLASSES[static_cast<unsigned char>(*c)];
}

// Reads the hexadecimal number after the blanks at `*at` into `value` (its low 32 bits) and
// moves `*at` past it; false when no hexadecimal digit follows.
bool read_hex(const char** at, uint32_t* value)
{
    const char* p = *at;
    while (class_of(p) & BLANK)
        ++p;
    if (class_of(p) & NOT_HEX)
        return false;
    uint32_t number = 0;
    for (uint8_t digit; !((digit = class_of(p)) & NOT_HEX); ++p)
        number = number << 4 | digit;
    *value = number;
    *at = p;
    return true;
}

// The length of the first word of `line`, after any blanks.
size_t first_word_length(const char* line)
{
    while (class_of(line) & BLANK)
        ++line;
    const char* word = line;
    while (*line != '\0' && !(class_of(line) & BLANK))
        ++line;
    return static_cast<size_t>(line - word);
}

}  // namespace

DupeReader::DupeReader(FILE* stream)
    : stream_(stream), chunk_(std::make_unique_for_overwrite<char[]>(CHUNK))
{
}

bool DupeReader::fill()
{
    pos_ = 0;
    len_ = fread(chunk_.get(), 1, CHUNK, stream_);
    return len_ > 0;
}

bool DupeReader::next(char (&line)[DUPE_LONG_LINE_MAX + 1], bool* complete)
{
    if (pos_ == len_ && !fill())
        return false;
    size_t kept = 0;
    *complete = false;
    while (pos_ < len_ || fill()) {
        const char* start = chunk_.get() + pos_;
        size_t avail = len_ - pos_;
        const char* end = static_cast<const char*>(memchr(start, '\n', avail));
        size_t piece = end ? static_cast<size_t>(end - start) : avail;
        size_t take = piece < DUPE_LONG_LINE_MAX - kept ? piece : DUPE_LONG_LINE_MAX - kept;
        memcpy(line + kept, start, take);
        kept += take;
        pos_ += piece;
        if (end) {
            ++pos_;
            *complete = true;
            break;
        }
    }
    line[kept] = '\0';
    // A line of a name that fits 12 characters reads as it always did: cut to 79.
    if (kept > DUPE_LINE_MAX && first_word_length(line) <= DOS_NAME_FIELD_MAX)
        line[DUPE_LINE_MAX] = '\0';
    return true;
}

bool parse_dupe_line(const char* line, DupeLine* fields)
{
    *fields = DupeLine{};
    while (class_of(line) & BLANK)
        ++line;
    const char* word = line;
    while (*line != '\0' && !(class_of(line) & BLANK))
        ++line;
    if (line == word)
        return false;
    fields->name = std::string_view(word, static_cast<size_t>(line - word));
    if (read_hex(&line, &fields->crc))
        read_hex(&line, &fields->stamp);
    return true;
}

std::string dupe_line_text(std::string_view name, uint32_t crc, uint32_t stamp)
{
    char numbers[32];
    snprintf(numbers, sizeof numbers, " %lX %lX\r\n", static_cast<unsigned long>(crc),
             static_cast<unsigned long>(stamp));
    return std::string(name) + numbers;
}

bool write_dupe_line(FILE* stream, std::string_view name, uint32_t crc, uint32_t stamp)
{
    std::string line = dupe_line_text(name, crc, stamp);
    return fwrite(line.data(), 1, line.size(), stream) == line.size();
}
