#include "listing/template.h"

#include <algorithm>
#include <cctype>

#include "core/file_name_rule.h"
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
        // Capping after each digit keeps the number from overflowing, however many digits follow:
        // "999" goes 9, 99, 255, and all three digits are still consumed.
        if (width > TEMPLATE_MAX_WIDTH)
            width = TEMPLATE_MAX_WIDTH;
        ++*pos;
    }
    return width;
}

// Where expand put the first field of each keyword that a list entry builds on; npos for a
// keyword the template lacks.
struct FieldMarks {
    std::size_t name_end = std::string::npos;  // the end of the NAME field's value
    std::size_t desc_at = std::string::npos;   // the start of the DESC field's value
    std::size_t ldesc_at = std::string::npos;  // where the LDESC field stands
};

// Notes in `marks` where the field of `keyword` put `value`, which ends at `value_end`.
void mark_field(std::string_view keyword, std::size_t value_end, std::size_t value_size,
                FieldMarks* marks)
{
    if (same_text_any_case(keyword, "NAME") && marks->name_end == std::string::npos)
        marks->name_end = value_end;
    else if (same_text_any_case(keyword, "DESC") && marks->desc_at == std::string::npos)
        marks->desc_at = value_end - value_size;
    else if (same_text_any_case(keyword, "LDESC") && marks->ldesc_at == std::string::npos)
        marks->ldesc_at = value_end;
}

// Expands `tmpl` into `out`, `value_of` giving each keyword's text; notes the fields in
// `marks` when given.
template <typename KeywordValue>
void expand(std::string_view tmpl, const KeywordValue& value_of, std::string* out,
            FieldMarks* marks = nullptr)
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
        if (marks)
            mark_field(keyword, out->size(), value.size(), marks);
        if (!right)
            out->append(pad, ' ');
        pos = end == std::string_view::npos ? tmpl.size() : end + 1;
    }
}

// Puts exactly one blank between the long name that ends at `name_end` and the rest of the
// entry (none when nothing follows), and moves the DESC mark with the text it marks.
void close_up_after_name(std::string* out, FieldMarks* marks)
{
    const std::size_t name_end = marks->name_end;
    std::size_t rest = out->find_first_not_of(' ', name_end);
    if (rest == std::string::npos)
        rest = out->size();
    const bool follows = rest < out->size();
    out->erase(name_end, rest - name_end);
    if (follows)
        out->insert(name_end, 1, ' ');
    std::size_t& desc = marks->desc_at;
    if (desc != std::string::npos && desc > name_end)
        desc = std::max(desc, rest) - rest + name_end + (follows ? 1 : 0);
}

// Expands the entry line of the file of `tic` from `tmpl` into `out`, `value_of` giving each
// keyword's text, noting the fields in `marks`; a long name gets one blank after it.
template <typename KeywordValue>
void expand_entry_line(std::string_view tmpl, const KeywordValue& value_of, const TicFile* tic,
                       std::string* out, FieldMarks* marks)
{
    expand(tmpl, value_of, out, marks);
    if (tic && marks->name_end != std::string::npos && !fits_dos_name_field(tic->full_file_name))
        close_up_after_name(out, marks);
}

// Appends each LDesc line of the TIC as a line of its own under the entry, indented with
// blanks to `column` (at least one blank, so that the line is no entry).
void append_long_desc(const TicFile* tic, std::size_t column, std::string* out)
{
    const std::size_t indent = column > 0 ? column : 1;
    for (const TicLine* line = tic->lines; line; line = line->next) {
        std::string_view text = line->text;
        std::string_view word = text.substr(0, text.find(' '));
        if (!same_text_any_case(word, "LDESC"))
            continue;
        out->push_back('\n');
        out->append(indent, ' ');
        out->append(text.substr(std::min(word.size() + 1, text.size())));
    }
}

// `text` without the blanks at its start and end.
std::string_view without_blanks(std::string_view text)
{
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

}  // namespace

void translate_list_entry(std::string_view tmpl, const TicFile* tic, const AreaRecord* area,
                          std::string* out)
{
    FieldMarks marks;
    expand_entry_line(
        tmpl, [&](std::string_view keyword) { return keyword_value(keyword, tic, area); }, tic, out,
        &marks);
    if (tic && marks.ldesc_at != std::string::npos)
        append_long_desc(tic, marks.desc_at != std::string::npos ? marks.desc_at : marks.ldesc_at,
                         out);
}

std::string list_entry_desc(std::string_view tmpl, const TicFile* tic, const AreaRecord* area,
                            std::string_view entry)
{
    std::string bare;
    FieldMarks marks;
    expand_entry_line(
        tmpl,
        [&](std::string_view keyword) {
            return same_text_any_case(keyword, "DESC") ? std::string()
                                                       : keyword_value(keyword, tic, area);
        },
        tic, &bare, &marks);
    std::string_view text = entry.substr(std::min(entry.find(' '), entry.size()));
    if (marks.desc_at != std::string::npos) {
        std::string_view before = without_blanks(std::string_view(bare).substr(0, marks.desc_at));
        std::string_view after = without_blanks(std::string_view(bare).substr(marks.desc_at));
        if (entry.size() >= before.size() + after.size() && entry.starts_with(before) &&
            entry.ends_with(after))
            text = entry.substr(before.size(), entry.size() - before.size() - after.size());
    }
    return std::string(without_blanks(text));
}

bool has_long_desc_field(std::string_view tmpl)
{
    std::string entry;
    FieldMarks marks;
    expand(
        tmpl, [](std::string_view) { return std::string(); }, &entry, &marks);
    return marks.ldesc_at != std::string::npos;
}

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
