// Reading a TIC file into its record.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "core/tic_file.h"

// The longest line that read_line keeps; the rest of a longer line is skipped.
constexpr std::size_t TIC_LINE_MAX = 259;

// Reads one line into `line` without its line end, at most TIC_LINE_MAX characters kept and
// the rest of a longer line skipped up to its newline. Returns true, or false at the end of
// the file, also for a last line without a newline (that line is lost, `line` left empty).
bool read_line(FILE* stream, std::string* line);
// Reads a whole TIC from a text stream; values longer than their fields are cut (for File,
// Replaces and Pw the record says so), and a Crc value that is not 1 to 8 hexadecimal digits
// marks the record's CRC invalid (a Crc line without a value changes nothing). Returns a new
// record (an empty file gives one without lines), or null when the stream's end-of-file
// indicator is already set. Never fails otherwise; ends the run with code 1 without memory.
TicFile* read_tic(FILE* stream);
