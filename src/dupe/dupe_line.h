// The line format of dupe files: "NAME CRC STAMP" ("%s %lX %lX") and CR LF, read with a limit
// of 79 characters; a line of a name longer than 12 characters (a long file name) is read up
// to DUPE_LONG_LINE_MAX.
//
// Dupe files are read and written through binary streams that handle the CR LF line ends
// themselves: a long dupe file is then read and written in large chunks rather than line by
// line. A line ends at its LF; the CR before it stays in the line, where the parser takes it
// for a blank, so lines with CR LF and with LF alone read alike.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "core/file_name_rule.h"

constexpr int DUPE_LINE_MAX = 79;
// The longest line of a long name: the name, two numbers of 8 digits, their blanks and a CR.
constexpr int DUPE_LONG_LINE_MAX = static_cast<int>(FILE_NAME_MAX) + 1 + 8 + 1 + 8 + 1;

// The fields of one line.
struct DupeLine {
    std::string_view name;  // the first word, pointing into the line
    uint32_t crc = 0;
    uint32_t stamp = 0;
};

// Reads the lines of a dupe file from a binary stream, in large chunks.
class DupeReader {
public:
    explicit DupeReader(FILE* stream);
    DupeReader(const DupeReader&) = delete;
    DupeReader& operator=(const DupeReader&) = delete;

    // Reads the next line into `line` without its LF, keeping at most 79 characters (or
    // DUPE_LONG_LINE_MAX when its first word is longer than 12 characters) and skipping the rest
    // of a longer line; `*complete` tells whether the line had an LF. Returns false at the end
    // of the stream or on a read error.
    bool next(char (&line)[DUPE_LONG_LINE_MAX + 1], bool* complete);
    // True when reading stopped on an error rather than at the end of the file.
    bool failed() const { return ferror(stream_) != 0; }

private:
    bool fill();

    FILE* stream_;
    std::unique_ptr<char[]> chunk_;
    size_t pos_ = 0;
    size_t len_ = 0;
};

// Splits `line` into its first word and the two hexadecimal numbers after it (digits in either
// case; the low 32 bits of a longer number); a number that is missing or does not start with a
// hexadecimal digit is 0, and so is every one after it.
// Returns false for a line without a word (blank).
bool parse_dupe_line(const char* line, DupeLine* fields);

// The text of one line: "%s %lX %lX" and CR LF.
std::string dupe_line_text(std::string_view name, uint32_t crc, uint32_t stamp);
// Writes one line "%s %lX %lX" and CR LF to a binary stream. Returns true when the stream
// accepted it.
bool write_dupe_line(FILE* stream, std::string_view name, uint32_t crc, uint32_t stamp);
