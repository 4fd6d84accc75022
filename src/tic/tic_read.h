// Reading a TIC file into its record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/file_name_rule.h"
#include "core/tic_file.h"

// The bytes a read took from the file: how many, and their CRC-32 (as file_crc sums).
struct TicBytes {
    uint64_t size = 0;
    uint32_t crc = 0;
};

// The longest line that a TIC keeps; the rest of a longer line is skipped.
constexpr std::size_t TIC_LINE_MAX = 259;
// The longest line naming a file that a TIC keeps ("Replaces" or "Fullname", a blank, and one
// character more than the longest file name); see read_tic.
constexpr std::size_t TIC_NAME_LINE_MAX = 8 + 2 + FILE_NAME_MAX;

// What the descriptor of a TIC reads from.
enum class TicSource {
    any,           // anything that reads: read up to a read that gives nothing
    regular_file,  // a regular file: a read that gives less than was asked ends it
};

// Reads a whole TIC, DOS text with CR LF or LF line ends, from the descriptor `fd` up to its
// end (a read error ends it too), which `source` tells how to find. Every line ending in a
// newline is kept in order, at most TIC_LINE_MAX characters of it and up to its first NUL; a
// line naming a file (File, Replaces, Lfile, Fullname) keeps its keyword, a blank and up to
// FILE_NAME_MAX + 1 characters, so that a name too long is seen whole enough to be refused. A
// last line without a newline is lost. File and Replaces values are kept whole beside their
// fields; other values longer than their fields are cut (for Pw the record says so), and a Crc
// value that is not 1 to 8 hexadecimal digits marks the record's CRC invalid (a Crc line without a
// value changes nothing). Returns a new record (an empty file gives one without lines). Never fails
// otherwise; ends the run with code 1 without memory. When `bytes` is given, it gets the size and
// CRC-32 of every byte read.
TicFile* read_tic(int fd, TicSource source = TicSource::any, TicBytes* bytes = nullptr);

// The address that the Seenby line `line` names, parsed as read_tic parses it to tell a point's
// line. Returns true; false when `line` is no Seenby line or its value is no address.
bool seenby_address(const TicLine* line, Address* out);
