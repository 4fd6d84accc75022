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
// Expands `tmpl` as translate_line does, for a line about all files together: TOTAL_SIZE gives
// `total_size`, every other keyword is empty.
void translate_total_line(std::string_view tmpl, int64_t total_size, std::string* out);
