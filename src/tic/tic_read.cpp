// Reading a TIC text file into a TicFile: every line kept in order, known keywords parsed.
#include "tic/tic_read.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/tic_file.h"
#include "system/fixed_field.h"

namespace {

bool is_keyword(std::string_view word, const char* keyword)
{
    return word.size() == std::strlen(keyword) &&
           strncasecmp(word.data(), keyword, word.size()) == 0;
}

// Sets `field` to `value` and `cut` to whether the value had to be cut to fit.
template <std::size_t N>
void take_value(char (&field)[N], std::string_view value, bool* cut)
{
    set_field(field, value);
    *cut = !fits_field(field, value);
}

// The CRC behind any blanks at the start of `text`: 1 to 8 hexadecimal digits, either case,
// then nothing but blanks. Sets `crc` and clears `invalid`; anything else sets `invalid`. A
// value of nothing but blanks announces no CRC and changes neither.
void parse_crc(std::string_view text, uint32_t* crc, bool* invalid)
{
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return;
    std::string_view digits = text.substr(start, text.find_last_not_of(" \t") + 1 - start);
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    *invalid = digits.size() > 8 || ec != std::errc() || end != digits.data() + digits.size();
    if (!*invalid)
        *crc = value;
}

// Sets the record's field for the line's keyword and the line's kind.
void classify(TicFile* tic, TicLine* line)
{
    std::string_view text = line->text;
    std::string_view word = text.substr(0, text.find(' '));
    // The value starts one character after the keyword; further blanks belong to it.
    std::string_view value = text.substr(std::min(word.size() + 1, text.size()));
    // The value as a C string, for the address parser: the value runs to the end of the line.
    const char* value_text = text.data() + (text.size() - value.size());

    if (is_keyword(word, "FROM")) {
        str2addr(value_text, &tic->from);
        line->kind = TL_FROM;
    } else if (is_keyword(word, "ORIGIN")) {
        str2addr(value_text, &tic->origin);
    } else if (is_keyword(word, "PW")) {
        take_value(tic->pw, value, &tic->pw_cut);
        line->kind = TL_PW;
    } else if (is_keyword(word, "AREA")) {
        set_field(tic->area_tag, value);
        line->kind = TL_AREA;
    } else if (is_keyword(word, "PATH")) {
        tic->last_path = line;
        line->kind = TL_PATH;
    } else if (is_keyword(word, "SEENBY")) {
        Address seen{};
        str2addr(value_text, &seen);
        tic->last_seenby = line;
        line->kind = seen.point != 0 ? TL_SEENBY_POINT : TL_SEENBY;
    } else if (is_keyword(word, "CRC")) {
        parse_crc(text.substr(word.size()), &tic->crc, &tic->crc_invalid);
    } else if (is_keyword(word, "FILE")) {
        take_value(tic->file_name, value, &tic->file_name_cut);
    } else if (is_keyword(word, "DESC")) {
        set_field(tic->file_desc, value);
    } else if (is_keyword(word, "REPLACES")) {
        if (value != "0")
            take_value(tic->replaces_name, value, &tic->replaces_name_cut);
    }
}

// Takes one line from `next_char` (a character as getc gives it, EOF at the end), as
// read_line describes.
template <typename NextChar>
bool take_line(NextChar next_char, std::string* line)
{
    line->clear();
    int c;
    while ((c = next_char()) != EOF && c != '\n')
        if (line->size() < TIC_LINE_MAX)
            line->push_back(static_cast<char>(c));
    if (c == '\n')
        return true;
    line->clear();
    return false;
}

// The rest of `stream`, read in large pieces: a text stream that reads keeps no buffer of its
// own, so that reading it a character at a time costs a call into the stream for each one.
std::string rest_of(FILE* stream)
{
    std::string data;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, stream)) > 0)
        data.append(chunk, n);
    return data;
}

}  // namespace

bool read_line(FILE* stream, std::string* line)
{
    return take_line([stream] { return std::getc(stream); }, line);
}

TicFile* read_tic(FILE* stream)
{
    if (std::feof(stream))
        return nullptr;
    const std::string data = rest_of(stream);
    std::size_t pos = 0;
    auto next_char = [&data, &pos] {
        return pos < data.size() ? static_cast<unsigned char>(data[pos++]) : EOF;
    };
    TicFile* tic = new_tic();
    TicLine** tail = &tic->lines;
    std::string text;
    while (take_line(next_char, &text)) {
        TicLine* line = new_tic_line(text.c_str(), TL_PLAIN);
        *tail = line;
        tail = &line->next;
        classify(tic, line);
    }
    return tic;
}
