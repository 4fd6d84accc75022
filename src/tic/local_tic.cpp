#include "tic/local_tic.h"

#include <cstdio>
#include <string>

#include "core/file_name_rule.h"
#include "log/log.h"
#include "system/fixed_field.h"
#include "tic/forward.h"
#include "version.h"

namespace {

// Appends a new line to the TIC and returns it.
TicLine* append_line(TicFile* tic, const std::string& text, uint16_t kind)
{
    TicLine* line = new_tic_line(text.c_str(), kind);
    if (TicLine* last = find_last_line(tic->lines))
        last->next = line;
    else
        tic->lines = line;
    return line;
}

// The longest line of a long description: as long as a description.
constexpr std::size_t LONG_DESC_MAX = sizeof TicFile::file_desc - 1;

// Logs "<purpose> : <what> cut to <max> characters: <kept>".
void log_cut(const char* purpose, const char* what, std::size_t max, const char* kept)
{
    char note[LOG_LINE_MAX + 1];
    std::snprintf(note, sizeof note, "%s : %s cut to %zu characters: %s", purpose, what, max, kept);
    log_print(note, LOG_ALWAYS);
}

// Sets `field` to `text`, cut to its width; a cut is logged as "<purpose> : <what> cut ...".
// Returns the field.
template <std::size_t N>
const char* take_field(char (&field)[N], const char* text, const char* purpose, const char* what)
{
    set_field(field, text);
    if (!fits_field(field, text))
        log_cut(purpose, what, N - 1, field);
    return field;
}

// A line of the long description, cut to LONG_DESC_MAX characters; a cut is logged under
// `purpose`.
std::string long_desc_line(const std::string& text, const char* purpose)
{
    if (text.size() <= LONG_DESC_MAX)
        return text;
    std::string kept = text.substr(0, LONG_DESC_MAX);
    log_cut(purpose, "Long description", LONG_DESC_MAX, kept.c_str());
    return kept;
}

std::string address_text(const Address* addr)
{
    char text[64];
    return addr2str(text, addr, 0);
}

}  // namespace

TicFile* local_tic_head(const LocalFile& file, const Address* ours)
{
    TicFile* tic = new_tic();
    tic->file_size = file.size;
    tic->origin = *ours;
    tic->from = *ours;
    tic->crc = file.crc;
    set_field(tic->area_tag, file.area_tag);
    set_file_name(tic, file.name);
    const char* desc = take_field(tic->file_desc, file.desc, file.purpose, "Description");

    const std::string ours_text = address_text(ours);
    append_line(tic, std::string("Area ") + file.area_tag, TL_AREA);
    append_line(tic, "Origin " + ours_text, TL_PLAIN);
    append_line(tic, "From " + ours_text, TL_FROM);
    append_line(tic, std::string("File ") + file.name, TL_PLAIN);
    // Readers that take a File name as 8.3 find the whole name here.
    if (!is_8_3_name(file.name))
        append_line(tic, std::string("Lfile ") + file.name, TL_PLAIN);
    append_line(tic, std::string("Desc ") + desc, TL_PLAIN);
    for (const std::string& line : file.long_desc)
        append_line(tic, "LDesc " + long_desc_line(line, file.purpose), TL_PLAIN);
    char crc[16];
    std::snprintf(crc, sizeof crc, "CRC %lX", static_cast<unsigned long>(file.crc));
    append_line(tic, crc, TL_PLAIN);
    return tic;
}

void local_tic_route(TicFile* tic, const AreaRecord* area, const Address* ours,
                     const LocalFile& file)
{
    if (file.replaces[0]) {
        set_replaces_name(tic, file.replaces);
        append_line(tic, "Replaces " + tic->full_replaces_name, TL_PLAIN);
    }
    tic->last_path = append_line(tic, "Created by FENDO v" FENDO_VERSION, TL_PLAIN);
    tic_add_path(tic, area->aka_index);
    tic->last_seenby = append_line(tic, "Seenby " + address_text(ours),
                                   ours->point != 0 ? TL_SEENBY_POINT : TL_SEENBY);
    tic_add_seen(tic, nullptr, area);
    append_line(tic, "Pw", TL_PW);
}
