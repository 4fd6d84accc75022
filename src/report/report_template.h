// The template of an announcement report: sections found by their markers, written translated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/area.h"
#include "core/config.h"
#include "core/tic_file.h"

// Section markers; a section ends before the next line that begins with SECTION_END.
constexpr const char* SECTION_HEADER = "\\header";
constexpr const char* SECTION_FILE = "\\file";
constexpr const char* SECTION_BREAK = "\\break";
constexpr const char* SECTION_CONTINUATION = "\\continuation";
constexpr const char* SECTION_TRAILER = "\\trailer";
constexpr const char* SECTION_END = "\\";

// Longest piece of a template line read at once; a longer line is read in pieces.
constexpr std::size_t TEMPLATE_LINE_PIECE = 127;

// The text of the template of `def`, read whole (CR LF line ends read as LF); nothing when it
// cannot be read or is not a regular file (a directory, a FIFO, a device), which is not read.
std::optional<std::string> read_template(const ReportDef& def);

// Skips the lines of `tmpl` up to one that begins with `start` (any letter case), then writes
// each following line up to the first that begins with `end` to `out`, translated for `tic`
// and `area` and cut to TEMPLATE_MAX_WIDTH characters. Lines are taken in pieces of at most
// TEMPLATE_LINE_PIECE characters, each ending at a NUL. Returns the characters written (0 when
// `start` is not found).
int tmplt_trans(std::string_view tmpl, const char* start, const char* end, const TicFile* tic,
                const AreaRecord* area, FILE* out);
// The text that tmplt_trans writes, as a string.
std::string section_text(std::string_view tmpl, const char* start, const char* end,
                         const TicFile* tic, const AreaRecord* area);
// The text that trailer_trans writes, as a string.
std::string trailer_text(std::string_view tmpl, int64_t total_size);
// As tmplt_trans, for the trailer: TOTAL_SIZE gives `total_size`, every other variable is empty.
int trailer_trans(std::string_view tmpl, int64_t total_size, FILE* out);
