// The %-keyword template language of file-list entries and report lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/area.h"
#include "core/tic_file.h"

// The largest field width honoured; a larger width counts as this one. It is the longest line
// a file list or report keeps, and it bounds the padding a template can ask for.
constexpr std::size_t TEMPLATE_MAX_WIDTH = 255;

// Expands `tmpl` for one file of one area into `out` (emptied first). Fields are
// "%[!][width]KEYWORD%" with NAME, DESC, AREA, AREA_DESC, FILE_SIZE and TOTAL_SIZE (any case);
// other keywords are empty, text outside fields is copied, widths pad but never cut. A null
// `tic` or `area` gives empty values for its keywords. Never fails; `out` grows as needed.
void translate_line(std::string_view tmpl, const TicFile* tic, const AreaRecord* area,
                    std::string* out);
// Expands `tmpl` as translate_line does into the file's entry of its area's list, with two
// rules of the list: a file whose name is longer than 12 characters (a long name) has its
// NAME field followed by exactly one blank and the rest of the entry (the blanks the template
// gives there dropped, none at the end), so that the list never shows a name cut or run into
// the next field; and a template with an LDESC field (empty in the line itself) has each LDesc
// line of the TIC follow the entry as a line of its own ("\n" before it), indented with
// blanks to the column of the DESC field's value (else to the LDESC field's column; at least
// one blank). Without either, the entry is what translate_line gives.
void translate_list_entry(std::string_view tmpl, const TicFile* tic, const AreaRecord* area,
                          std::string* out);
// The description that `entry`, the first line of an entry written from `tmpl`, gives the file
// of `tic` (its name and size): the text where the DESC field's value stands, when the entry
// holds around it what translate_list_entry writes there for the file, else the text after the
// entry's first word; without blanks at either end. Never fails.
std::string list_entry_desc(std::string_view tmpl, const TicFile* tic, const AreaRecord* area,
                            std::string_view entry);
// True when `tmpl` holds an LDESC field: its entries have continuation lines.
bool has_long_desc_field(std::string_view tmpl);
// Expands `tmpl` as translate_line does, for a line about all files together: TOTAL_SIZE gives
// `total_size`, every other keyword is empty.
void translate_total_line(std::string_view tmpl, int64_t total_size, std::string* out);
