// One TIC file in memory: its fixed fields and every line in file order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/address.h"

// How write_tic writes a line.
enum TicLineKind : uint16_t {
    TL_PLAIN = 0,         // written unchanged
    TL_FROM = 1,          // "From" with the record's `from`
    TL_PW = 2,            // "Pw" with the record's `pw`
    TL_AREA = 3,          // "Area" with the record's `area_tag`
    TL_PATH = 4,          // written unchanged
    TL_SEENBY = 5,        // a node's Seenby line, written unchanged
    TL_SEENBY_POINT = 6,  // a point's Seenby line, written only for recipients that want them
};

struct TicLine {
    std::string text;  // the line without its line end
    uint16_t kind = TL_PLAIN;
    TicLine* next = nullptr;
};

struct TicFile {
    int32_t total_size = 0;
    Address origin = {};
    Address from = {};
    char file_name[13] = {};      // the start of full_file_name, what fits the field
    char replaces_name[13] = {};  // the start of full_replaces_name
    char pw[10] = {};
    char area_tag[21] = {};
    char file_desc[256] = {};
    uint32_t file_time = 0;  // DOS packed: date in the high 16 bits, time in the low 16 bits
    uint32_t crc = 0;
    int32_t file_size = 0;
    TicLine* last_seenby = nullptr;
    TicLine* last_path = nullptr;
    TicLine* lines = nullptr;  // owned, file order
    // In memory only: the File and Replaces values whole, as sent (a name longer than its field
    // is placed, listed and forwarded under this one); set with set_file_name and
    // set_replaces_name.
    std::string full_file_name;
    std::string full_replaces_name;
    // Values the reader could not take as sent, for the checks to refuse (in memory only): a
    // Pw value longer than its field (the field holds its start), a Crc value that is not a CRC.
    bool pw_cut = false;
    bool crc_invalid = false;
};

// Sets the record's file name: the whole of `name`, and what fits of it in `file_name`.
void set_file_name(TicFile* tic, std::string_view name);
// Sets the name of the file the record's file replaces, as set_file_name does.
void set_replaces_name(TicFile* tic, std::string_view name);
// A new record with all fields zero and no lines. Ends the run with code 1 without memory.
TicFile* new_tic();
// Releases the record and all its lines; null is allowed.
void free_tic(TicFile* tic);
// A new line holding `text` and `kind`, with no successor. Ends the run with code 1 without
// memory.
TicLine* new_tic_line(const char* text, uint16_t kind);
// The last line of the list that starts at `line`; null for null.
TicLine* find_last_line(TicLine* line);
