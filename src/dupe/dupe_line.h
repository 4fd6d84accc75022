// The line format of dupe files: "NAME CRC STAMP" ("%s %lX %lX"), read with a limit of 79
// characters.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

constexpr int DUPE_LINE_MAX = 79;

// The fields of one line.
struct DupeLine {
    std::string_view name;  // the first word, pointing into the line
    uint32_t crc = 0;
    uint32_t stamp = 0;
};

// Reads the next line of a text stream into `line` without its newline, keeping at most 79
// characters and skipping the rest of a longer line; `*complete` tells whether the line ended
// with a newline. Returns false at the end of the stream.
bool read_dupe_line(FILE* stream, char (&line)[DUPE_LINE_MAX + 1], bool* complete);

// Splits `line` into its first word and the two hexadecimal numbers after it (read as "%lX"
// reads them); a number that is missing or unreadable is 0, and so is every one after it.
// Returns false for a line without a word (blank).
bool parse_dupe_line(const char* line, DupeLine* fields);

// Writes one line "%s %lX %lX\n". Returns true when the stream accepted it.
bool write_dupe_line(FILE* stream, std::string_view name, uint32_t crc, uint32_t stamp);
