// The RA file database of a file area: FDB<n>.HDR (a 194-byte record per file), FDB<n>.IDX
// (a 41-byte index record per file) and FDB<n>.TXT (descriptions, each zero-terminated), in
// the HDR, IDX and TXT subdirectories of cf.ra_dir. Files are only ever appended.
//
// All three files are binary and little-endian. The TXT file is binary too, so that every
// desc_offset is the true byte position of its description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "core/area.h"
#include "core/tic_file.h"

#pragma pack(push, 1)
// A length-prefixed string: the length byte, then N bytes of text followed by zero bytes.
template <std::size_t N>
struct PascalStr {
    uint8_t length;
    char text[N];
};

struct RaFileHeader {
    PascalStr<12> name;
    uint32_t size;
    uint32_t crc32;
    PascalStr<35> uploader;
    uint32_t upload_date;  // DOS packed date (high 16 bits) and time (low 16 bits)
    uint32_t file_date;
    uint32_t last_download;
    uint16_t times_downloaded;
    uint8_t attributes;
    PascalStr<15> password;
    PascalStr<15> keywords[5];
    uint16_t cost;
    uint32_t desc_offset;  // byte position of the description in FDB<n>.TXT
    PascalStr<19> reserved;
};

struct RaFileIndex {
    PascalStr<12> name;
    uint32_t upload_date;
    uint32_t keyword_crcs[5];
    uint32_t desc_offset;
};
#pragma pack(pop)

static_assert(sizeof(RaFileHeader) == 194);
static_assert(offsetof(RaFileHeader, size) == 13);
static_assert(offsetof(RaFileHeader, crc32) == 17);
static_assert(offsetof(RaFileHeader, uploader) == 21);
static_assert(offsetof(RaFileHeader, upload_date) == 57);
static_assert(offsetof(RaFileHeader, file_date) == 61);
static_assert(offsetof(RaFileHeader, last_download) == 65);
static_assert(offsetof(RaFileHeader, times_downloaded) == 69);
static_assert(offsetof(RaFileHeader, attributes) == 71);
static_assert(offsetof(RaFileHeader, password) == 72);
static_assert(offsetof(RaFileHeader, keywords) == 88);
static_assert(offsetof(RaFileHeader, cost) == 168);
static_assert(offsetof(RaFileHeader, desc_offset) == 170);
static_assert(offsetof(RaFileHeader, reserved) == 174);
static_assert(sizeof(RaFileIndex) == 41);
static_assert(offsetof(RaFileIndex, upload_date) == 13);
static_assert(offsetof(RaFileIndex, keyword_crcs) == 17);
static_assert(offsetof(RaFileIndex, desc_offset) == 37);

// Stores `text` in the field, cut to N characters; the rest of the field becomes zero bytes.
template <std::size_t N>
void set_pascal_str(PascalStr<N>* field, std::string_view text)
{
    std::size_t n = text.size() < N ? text.size() : N;
    field->length = static_cast<uint8_t>(n);
    for (std::size_t i = 0; i < N; ++i)
        field->text[i] = i < n ? text[i] : '\0';
}

// The field's text: its first `length` characters (at most N).
template <std::size_t N>
std::string_view pascal_text(const PascalStr<N>& field)
{
    return std::string_view(field.text, field.length < N ? field.length : N);
}

// True when tossed files of `area` go into the RA database: cf.bbs_type is 1 and the area
// has a non-zero ra_area.
bool uses_ra_database(const AreaRecord* area);
// True when the TIC's file can be entered: its whole name fits the 12-character name field.
// Else logs, at the level of the file's name, that the file gets no entry.
bool ra_database_takes(const TicFile* tic);
// Writes the length of `text` (cut to `field_size`) as one byte, then `field_size` bytes: the
// text and zero bytes after it. No result; write errors show in ferror(stream).
void writePascalStr(std::string_view text, std::size_t field_size, FILE* stream);
// Writes `value` as four little-endian bytes.
void putl(uint32_t value, FILE* stream);
// Writes `value` as two little-endian bytes.
void putw16(uint16_t value, FILE* stream);
// Writes the 194 bytes of `hdr`, field by field in record order.
void writeFilesHdr(FILE* stream, const RaFileHeader* hdr);
// Writes the 41 bytes of `idx`, field by field in record order.
void writeFilesIdx(FILE* stream, const RaFileIndex* idx);
// Writes `text` and one zero byte.
void writeFilesTxt(FILE* stream, std::string_view text);
// The sizes of the three database files of `area` (-1 for one that does not exist), taken
// before an append so that ra_database_cut can undo it.
struct RaSizes {
    long long hdr = -1;
    long long idx = -1;
    long long txt = -1;
};
RaSizes ra_database_sizes(const AreaRecord* area);
// Cuts each database file of `area` back to its size in `sizes` (a file that did not exist is
// emptied), which removes whatever an append since then wrote. No result; failures are silent,
// as the append's are.
void ra_database_cut(const AreaRecord* area, const RaSizes& sizes);
// Appends the TIC's file to the RA database of `area` (number ra_area under cf.ra_dir):
// header, index and description. Opens all three files before writing anything, so a file
// that cannot be opened leaves the database unchanged. No result; failures are silent.
void appendFilesBaseRA(const TicFile* tic, const AreaRecord* area);
