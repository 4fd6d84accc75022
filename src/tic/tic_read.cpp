// Reading a TIC text file into a TicFile: every line kept in order, known keywords parsed.
#include "tic/tic_read.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <isa-l/crc.h>
#include <string_view>

#include "core/file_name_rule.h"
#include "core/tic_file.h"
#include "system/char_case.h"
#include "system/fixed_field.h"

namespace {

bool is_keyword(std::string_view word, const char* keyword)
{
    return same_text_any_case(word, keyword);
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

// The keyword of a line: its text up to the first blank.
std::string_view keyword_of(std::string_view text)
{
    return text.substr(0, text.find(' '));
}

// The most characters `text` keeps: a line naming a file (File, Replaces, Lfile, Fullname)
// keeps its keyword, a blank and one character more than the longest name, so that a longer
// name is seen; any other line TIC_LINE_MAX.
std::size_t kept_length(std::string_view text)
{
    std::string_view word = keyword_of(text);
    for (const char* keyword : {"FILE", "REPLACES", "LFILE", "FULLNAME"})
        if (is_keyword(word, keyword))
            return word.size() + 2 + FILE_NAME_MAX;
    return TIC_LINE_MAX;
}

// The value of a line whose keyword is `word`: it starts one character after the keyword;
// further blanks belong to it.
std::string_view value_of(std::string_view text, std::string_view word)
{
    return text.substr(std::min(word.size() + 1, text.size()));
}

// Sets the record's field for the line's keyword and the line's kind.
void classify(TicFile* tic, TicLine* line)
{
    std::string_view text = line->text;
    std::string_view word = keyword_of(text);
    std::string_view value = value_of(text, word);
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
        seenby_address(line, &seen);
        tic->last_seenby = line;
        line->kind = seen.point != 0 ? TL_SEENBY_POINT : TL_SEENBY;
    } else if (is_keyword(word, "CRC")) {
        parse_crc(text.substr(word.size()), &tic->crc, &tic->crc_invalid);
    } else if (is_keyword(word, "FILE")) {
        set_file_name(tic, value);
    } else if (is_keyword(word, "DESC")) {
        set_field(tic->file_desc, value);
    } else if (is_keyword(word, "REPLACES")) {
        if (value != "0")
            set_replaces_name(tic, value);
    }
}

// The raw bytes of a descriptor, read in large pieces and split into lines: a line ends at
// "\n", and a "\r" right before that "\n" belongs to the line end (DOS text). A line keeps at
// most TIC_NAME_LINE_MAX characters; the rest of a longer one is skipped up to its newline.
class LineSplitter {
public:
    // `regular`: `fd` is a regular file, whose reads come short only at its end.
    LineSplitter(int fd, bool regular, TicBytes* bytes) : fd_(fd), regular_(regular), bytes_(bytes)
    {
    }

    // The next line, NUL-terminated without its line end; null at the end of the bytes (or at
    // a read error), also for a last line without a newline (that line is lost).
    const char* next()
    {
        length_ = 0;
        for (;;) {
            if (pos_ == end_ && !refill())
                return nullptr;
            const char* from = chunk_ + pos_;
            const char* newline = static_cast<const char*>(std::memchr(from, '\n', end_ - pos_));
            const std::size_t n = newline ? static_cast<std::size_t>(newline - from) : end_ - pos_;
            keep(from, n);
            pos_ += n;
            if (newline) {
                ++pos_;
                break;
            }
        }
        // A CR at the end of what was kept is that of a CR LF, or one byte past the longest
        // line, where dropping it changes nothing.
        if (length_ > 0 && line_[length_ - 1] == '\r')
            --length_;
        length_ = std::min(length_, TIC_NAME_LINE_MAX);
        line_[length_] = '\0';
        return line_;
    }

private:
    bool refill()
    {
        pos_ = end_ = 0;
        if (at_end_)
            return false;
        ssize_t n;
        do
            n = ::read(fd_, chunk_, sizeof chunk_);
        while (n < 0 && errno == EINTR);
        end_ = n > 0 ? static_cast<std::size_t>(n) : 0;
        // A regular file that gives less than was asked has given all it holds: no read of
        // nothing has to follow to tell its end. A pipe's reads come short as its writer writes.
        at_end_ = n <= 0 || (regular_ && end_ < sizeof chunk_);
        if (bytes_ && n > 0) {
            bytes_->size += end_;
            bytes_->crc =
                crc32_gzip_refl(bytes_->crc, reinterpret_cast<unsigned char*>(chunk_), end_);
        }
        return n > 0;
    }

    // Keeps what fits of `n` bytes at `from`: one byte more than the longest line, so that a
    // "\r" before the newline can still be told apart.
    void keep(const char* from, std::size_t n)
    {
        const std::size_t room = sizeof line_ - 1 - length_;
        const std::size_t take = std::min(n, room);
        std::memcpy(line_ + length_, from, take);
        length_ += take;
    }

    int fd_;
    bool regular_;
    bool at_end_ = false;
    TicBytes* bytes_;
    std::size_t pos_ = 0, end_ = 0;
    std::size_t length_ = 0;
    char line_[TIC_NAME_LINE_MAX + 2];
    char chunk_[16384];
};

}  // namespace

bool seenby_address(const TicLine* line, Address* out)
{
    std::string_view text = line->text;
    std::string_view word = keyword_of(text);
    if (!is_keyword(word, "SEENBY"))
        return false;
    // The value runs to the end of the line's text, so its C string is the line's rest.
    const char* value_text = line->text.c_str() + (text.size() - value_of(text, word).size());
    return str2addr(value_text, out) != nullptr;
}

TicFile* read_tic(int fd, TicSource source, TicBytes* bytes)
{
    LineSplitter lines(fd, source == TicSource::regular_file, bytes);
    TicFile* tic = new_tic();
    TicLine** tail = &tic->lines;
    while (const char* text = lines.next()) {
        std::string_view whole(text);
        TicLine* line =
            new_tic_line(std::string(whole.substr(0, kept_length(whole))).c_str(), TL_PLAIN);
        *tail = line;
        tail = &line->next;
        classify(tic, line);
    }
    return tic;
}
