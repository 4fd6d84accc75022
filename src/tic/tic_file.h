// One TIC file in memory: its fixed fields and every line in file order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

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
    char file_name[13] = {};
    char replaces_name[13] = {};
    char pw[10] = {};
    char area_tag[21] = {};
    char file_desc[256] = {};
    uint32_t file_time = 0;  // DOS packed: date in the high 16 bits, time in the low 16 bits
    uint32_t crc = 0;
    int32_t file_size = 0;
    TicLine* last_seenby = nullptr;
    TicLine* last_path = nullptr;
    TicLine* lines = nullptr;  // owned, file order
};

// The longest line that read_line keeps; the rest of a longer line is skipped.
constexpr std::size_t TIC_LINE_MAX = 259;

// Reads one line into `line` without its line end, at most TIC_LINE_MAX characters kept and
// the rest of a longer line skipped up to its newline. Returns true, or false at the end of
// the file, also for a last line without a newline (that line is lost, `line` left empty).
bool read_line(FILE* stream, std::string* line);
// Reads a whole TIC from a text stream; values longer than their fields are cut. Returns a
// new record (an empty file gives one without lines), or null when the stream's end-of-file
// indicator is already set. Never fails otherwise; ends the run with code 1 without memory.
TicFile* read_tic(FILE* stream);
// Writes the lines of `tic` to `stream`, each followed by a newline: From, Pw and Area lines
// from the record's fields, point Seenby lines only when `keep_point_seenbys` is set, every
// other line as stored. Returns 1, or 0 when a write failed.
int write_tic_lines(FILE* stream, const TicFile* tic, int keep_point_seenbys);
// Writes the TIC in text mode under a new unique name from create_tic_name (stored in `path`,
// 128 bytes). Returns 0 on success, non-zero when writing or closing failed. Ends the run with
// code 1 when no file can be created.
int write_tic(TicFile* tic, char* path, int keep_point_seenbys);
// Stores in `path` (128 bytes) the full name of a new TK*.TIC file in cf.tic_out_dir, starting
// from the clock's minute, second and hundredths and stepping on past taken names (any letter
// case) without waiting. Creates the file empty, so that no other writer takes the name, and
// leaves it open in `stream` as a text stream for writing when `stream` is given.
// Returns 1, or 0 when every name is taken or the directory cannot be written.
int create_tic_name(char* path, FILE** stream = nullptr);
// A new record with all fields zero and no lines. Ends the run with code 1 without memory.
TicFile* new_tic();
// Releases the record and all its lines; null is allowed.
void free_tic(TicFile* tic);
// A new line holding `text` and `kind`, with no successor. Ends the run with code 1 without
// memory.
TicLine* new_tic_line(const char* text, uint16_t kind);
// The last line of the list that starts at `line`; null for null.
TicLine* find_last_line(TicLine* line);
