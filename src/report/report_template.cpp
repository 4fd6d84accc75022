#include "report/report_template.h"

#include <string>
#include <string_view>

#include "dosfs/dos_file_type.h"
#include "listing/template.h"
#include "system/char_case.h"
#include "system/fixed_field.h"

namespace {

// A prefix match in any letter case: "\file" also finds a line "\Files", and the lone backslash of
// SECTION_END matches every section marker.
bool begins_with_marker(std::string_view line, std::string_view marker)
{
    return line.size() >= marker.size() &&
           same_text_any_case(line.substr(0, marker.size()), marker);
}

// The next piece of `tmpl` from `*pos` on, as a line buffer of TEMPLATE_LINE_PIECE characters
// reads it: up to and with a line end, or that many characters; text from a NUL on is left
// out. False at the end of the template.
bool next_piece(std::string_view tmpl, std::size_t* pos, std::string_view* piece)
{
    if (*pos >= tmpl.size())
        return false;
    std::size_t end = tmpl.find('\n', *pos);
    // Example: 300 characters and an LF come out as pieces of 127, 127 and 47, only the last with
    // the line end.
    std::size_t size = end == std::string_view::npos ? tmpl.size() - *pos : end + 1 - *pos;
    if (size > TEMPLATE_LINE_PIECE)
        size = TEMPLATE_LINE_PIECE;
    *piece = tmpl.substr(*pos, size);
    *pos += size;
    *piece = piece->substr(0, piece->find('\0'));
    return true;
}

// The section of tmplt_trans, each line translated by `translate(line, out)`, as text.
template <typename Translate>
std::string section(std::string_view tmpl, const char* start, const char* end,
                    const Translate& translate)
{
    bool inside = false;
    std::string written;
    std::string line;
    std::size_t pos = 0;
    std::string_view text;
    while (next_piece(tmpl, &pos, &text)) {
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
        written += line;
    }
    return written;
}

int write_text(const std::string& text, FILE* out)
{
    std::fwrite(text.data(), 1, text.size(), out);
    return static_cast<int>(text.size());
}

}  // namespace

std::optional<std::string> read_template(const ReportDef& def)
{
    std::string_view path = field_text(def.template_path);
    if (path.empty())
        return std::nullopt;
    // A FIFO or a device would never end (or block the run): only a regular file is read.
    DosFileType type;
    std::optional<std::string> read = dos_read_regular(std::string(path), &type);
    if (!read)
        return std::nullopt;
    const std::string& text = *read;
    // Read in binary, so CR LF line ends are taken as LF here.
    std::string lf;
    lf.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lf += text[i];
    return lf;
}

std::string section_text(std::string_view tmpl, const char* start, const char* end,
                         const TicFile* tic, const AreaRecord* area)
{
    return section(tmpl, start, end, [&](std::string_view line, std::string* text) {
        translate_line(line, tic, area, text);
    });
}

std::string trailer_text(std::string_view tmpl, int64_t total_size)
{
    return section(tmpl, SECTION_TRAILER, SECTION_END,
                   [&](std::string_view line, std::string* text) {
                       translate_total_line(line, total_size, text);
                   });
}

int tmplt_trans(std::string_view tmpl, const char* start, const char* end, const TicFile* tic,
                const AreaRecord* area, FILE* out)
{
    return write_text(section_text(tmpl, start, end, tic, area), out);
}

int trailer_trans(std::string_view tmpl, int64_t total_size, FILE* out)
{
    return write_text(trailer_text(tmpl, total_size), out);
}
