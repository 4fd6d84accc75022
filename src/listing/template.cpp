#include "listing/template.h"

#include <cctype>

#include "system/char_case.h"
#include "system/fixed_field.h"

namespace {

// The value of one keyword for a file record; empty for an unknown keyword or a missing record.
std::string keyword_value(std::string_view keyword, const TicFile* tic, const AreaRecord* area)
{
    if (tic) {
        if (same_text_any_case(keyword, "NAME"))
            return tic->full_file_name;
        if (same_text_any_case(keyword, "DESC"))
            return std::string(field_text(tic->file_desc));
        if (same_text_any_case(keyword, "FILE_SIZE"))
            return std::to_string(tic->file_size);
        if (same_text_any_case(keyword, "TOTAL_SIZE"))
            return std::to_string(tic->total_size);
    }
    if (area) {
        if (same_text_any_case(keyword, "AREA"))
            return std::string(field_text(area->name));
        if (same_text_any_case(keyword, "AREA_DESC"))
            return std::string(field_text(area->description));
    }
    return {};
}

// Reads the decimal width at `pos` (moved past the digits), saturated at TEMPLATE_MAX_WIDTH.
std::size_t read_width(std::string_view tmpl, std::size_t* pos)
{
    std::size_t width = 0;
    while (*pos < tmpl.size() && std::isdigit(static_cast<unsigned char>(tmpl[*pos]))) {
        width = width * 10 + static_cast<std::size_t>(tmpl[*pos] - '0');
        if (width > TEMPLATE_MAX_WIDTH)
            width = TEMPLATE_MAX_WIDTH;
        ++*pos;
    }
    return width;
}

// Expands `tmpl` into `out`, `value_of` giving each keyword's text.
template <typename KeywordValue>
void expand(std::string_view tmpl, const KeywordValue& value_of, std::string* out)
{
    out->clear();
    std::size_t pos = 0;
    while (pos < tmpl.size()) {
        std::size_t field = tmpl.find('%', pos);
        out->append(tmpl.substr(pos, field == std::string_view::npos ? tmpl.npos : field - pos));
        if (field == std::string_view::npos)
            return;
        pos = field + 1;
        bool right = pos < tmpl.size() && tmpl[pos] == '!';
        if (right)
            ++pos;
        std::size_t width = read_width(tmpl, &pos);
        std::size_t end = tmpl.find('%', pos);
        std::string_view keyword =
            tmpl.substr(pos, end == std::string_view::npos ? tmpl.npos : end - pos);
        std::string value = value_of(keyword);
        std::size_t pad = value.size() < width ? width - value.size() : 0;
        if (right)
            out->append(pad, ' ');
        out->append(value);
        if (!right)
            out->append(pad, ' ');
        pos = end == std::string_view::npos ? tmpl.size() : end + 1;
    }
}

}  // namespace

void translate_line(std::string_view tmpl, const TicFile* tic, const AreaRecord* area,
                    std::string* out)
{
    expand(
        tmpl, [&](std::string_view keyword) { return keyword_value(keyword, tic, area); }, out);
}

void translate_total_line(std::string_view tmpl, int64_t total_size, std::string* out)
{
    expand(
        tmpl,
        [&](std::string_view keyword) {
            return same_text_any_case(keyword, "TOTAL_SIZE") ? std::to_string(total_size)
                                                             : std::string();
        },
        out);
}
