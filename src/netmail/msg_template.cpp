// Filling a message from a template file with %-variables taken from the request answered.
#include "netmail/msg_template.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "dosfs/dos_file_type.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_path.h"
#include "dosfs/text_stream.h"
#include "log/error.h"
#include "netmail/msg_write.h"
#include "screen/window_output.h"
#include "system/fixed_field.h"

namespace {

// Template text goes into the message in pieces of at least this many characters.
constexpr std::size_t CHUNK_SIZE = 100;
// The longest variable token, its two '%' included.
constexpr std::size_t TOKEN_MAX = 31;

// The `index`-th (0-based) blank-separated word of `text`, or "" when there is none.
std::string_view word_of(std::string_view text, int index)
{
    std::size_t pos = 0;
    for (int i = 0;; ++i) {
        pos = text.find_first_not_of(' ', pos);
        if (pos == std::string_view::npos)
            return {};
        std::size_t end = text.find(' ', pos);
        if (end == std::string_view::npos)
            end = text.size();
        if (i == index)
            return text.substr(pos, end - pos);
        pos = end;
    }
}

// The value of the variable `token` (with its '%'s, any letter case) for `request`, or the
// token itself when it names no variable.
std::string expand_token(const std::string& token, const Msg& request)
{
    std::string_view from = field_text(request.from_name);
    if (strcasecmp(token.c_str(), "%NAME%") == 0)
        return std::string(from);
    if (strcasecmp(token.c_str(), "%FIRSTNAME%") == 0)
        return std::string(word_of(from, 0));
    if (strcasecmp(token.c_str(), "%LASTNAME%") == 0)
        return std::string(word_of(from, 1));
    if (strcasecmp(token.c_str(), "%PASSFAILED%") == 0)
        return std::string(field_text(request.subject));
    if (strcasecmp(token.c_str(), "%address%") == 0)
        return std::to_string(request.orig_zone) + ":" + std::to_string(request.orig_net) + "/" +
               std::to_string(request.orig_node) + "." + std::to_string(request.orig_point);
    return token;
}

// Reads a token from `file` whose opening '%' has been read: up to and including the closing
// '%', stopping before a line end and after TOKEN_MAX characters. `c` is left on the
// character after the token.
std::string read_token(FILE* file, int& c)
{
    std::string token = "%";
    c = getc(file);
    while (c != EOF && c != '\n' && token.size() < TOKEN_MAX) {
        token += static_cast<char>(c);
        bool closing = c == '%';
        c = getc(file);
        if (closing)
            break;
    }
    return token;
}

// Skips lines that start with ';'; `c` is the first character of a line and is left on the
// first character of the next line that is not a comment.
void skip_comments(FILE* file, int& c)
{
    while (c == ';') {
        while (c != '\n' && c != EOF)
            c = getc(file);
        if (c == '\n')
            c = getc(file);
    }
}

// Opens the template `path` as a DOS text stream when it is a regular file; null otherwise (a
// directory, FIFO or device is never read, so it can neither hang the run nor fill the reply).
FILE* open_template(const char* path)
{
    DosFileType type;
    struct stat st;
    int fd = dos_open_regular_fd(path, O_RDONLY, &type, &st);
    if (fd < 0)
        return nullptr;
    FILE* file = fcntl(fd, F_SETFL, 0) == 0 ? text_stream_open(fd, "r") : nullptr;
    if (!file)
        close(fd);
    return file;
}

}  // namespace

int file2msg(Msg* msg, const Msg* request, const char* path)
{
    FilePtr file(open_template(path));
    if (!file) {
        err = ERR_OPEN;
        winPrintf("Unable to open file : %s\n", shown_path(path).c_str());
        return 0;
    }
    FILE* f = file.get();
    int c = getc(f);
    for (;;) {
        skip_comments(f, c);
        if (c == EOF)
            return 1;
        std::string chunk;
        while (c != '\n') {
            if (c == EOF)
                return 1;  // a last line without line end is left out
            if (c == '%') {
                chunk += expand_token(read_token(f, c), *request);
            } else {
                chunk += static_cast<char>(c);
                c = getc(f);
            }
            if (chunk.size() >= CHUNK_SIZE) {
                msg_new_line(msg, chunk.c_str());
                chunk.clear();
            }
        }
        chunk += '\r';
        msg_new_line(msg, chunk.c_str());
        c = getc(f);
    }
}
