#include "dupe/dupe_line.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

bool read_dupe_line(FILE* stream, char (&line)[DUPE_LINE_MAX + 1], bool* complete)
{
    if (!fgets(line, sizeof line, stream))
        return false;
    size_t len = strlen(line);
    if (len > 0 && line[len - 1] == '\n') {
        line[len - 1] = '\0';
        *complete = true;
        return true;
    }
    int c = EOF;
    if (len == DUPE_LINE_MAX)
        while ((c = getc(stream)) != EOF && c != '\n') {
        }
    *complete = c == '\n';
    return true;
}

namespace {

bool is_blank(char c)
{
    return isspace(static_cast<unsigned char>(c)) != 0;
}

// Reads one "%lX" number at `*at` into `value` and moves `*at` past it; false when none.
bool read_hex(const char** at, uint32_t* value)
{
    char* end = nullptr;
    unsigned long number = strtoul(*at, &end, 16);
    if (end == *at)
        return false;
    *value = static_cast<uint32_t>(number);
    *at = end;
    return true;
}

}  // namespace

bool parse_dupe_line(const char* line, DupeLine* fields)
{
    *fields = DupeLine{};
    while (*line != '\0' && is_blank(*line))
        ++line;
    const char* word = line;
    while (*line != '\0' && !is_blank(*line))
        ++line;
    if (line == word)
        return false;
    fields->name = std::string_view(word, static_cast<size_t>(line - word));
    if (read_hex(&line, &fields->crc))
        read_hex(&line, &fields->stamp);
    return true;
}

bool write_dupe_line(FILE* stream, std::string_view name, uint32_t crc, uint32_t stamp)
{
    return fprintf(stream, "%.*s %lX %lX\n", static_cast<int>(name.size()), name.data(),
                   static_cast<unsigned long>(crc), static_cast<unsigned long>(stamp)) > 0;
}
