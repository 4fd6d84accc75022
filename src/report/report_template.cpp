#include "report/report_template.h"

#include <cstring>
#include <string>
#include <string_view>

#include "listing/template.h"
#include "system/char_case.h"
#include "system/fixed_field.h"

namespace {

bool begins_with_marker(std::string_view line, std::string_view marker)
{
    return line.size() >= marker.size() &&
           same_text_any_case(line.substr(0, marker.size()), marker);
}

// The section of tmplt_trans, each line translated by `translate(line, out)`.
template <typename Translate>
int write_section(FILE* tmpl, const char* start, const char* end, const Translate& translate,
                  FILE* out)
{
    char piece[TEMPLATE_LINE_PIECE + 1];
    bool inside = false;
    int written = 0;
    std::string line;
    while (std::fgets(piece, sizeof piece, tmpl)) {
        std::string_view text(piece, std::strlen(piece));
        if (!inside) {
            inside = begins_with_marker(text, start);
            continue;
        }
        if (begins_with_marker(text, end))
            break;
        bool line_end = text.ends_with('\n');
        if (line_end)
            text.remove_suffix(1);
        translate(text, &line);
        if (line.size() > TEMPLATE_MAX_WIDTH)
            line.resize(TEMPLATE_MAX_WIDTH);
        if (line_end)
            line += '\n';
        std::fwrite(line.data(), 1, line.size(), out);
        written += static_cast<int>(line.size());
    }
    return written;
}

}  // namespace

FilePtr open_template(const ReportDef& def)
{
    std::string_view path = field_text(def.template_path);
    if (path.empty())
        return nullptr;
    return FilePtr(dos_fopen(std::string(path), "r"));
}

int tmplt_trans(FILE* tmpl, const char* start, const char* end, const TicFile* tic,
                const AreaRecord* area, FILE* out)
{
    return write_section(
        tmpl, start, end,
        [&](std::string_view line, std::string* text) { translate_line(line, tic, area, text); },
        out);
}

int trailer_trans(FILE* tmpl, int64_t total_size, FILE* out)
{
    return write_section(
        tmpl, SECTION_TRAILER, SECTION_END,
        [&](std::string_view line, std::string* text) {
            translate_total_line(line, total_size, text);
        },
        out);
}
