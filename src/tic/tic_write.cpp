// Writing a TicFile as a new TK*.TIC file for one recipient.
#include "tic/tic_write.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/config.h"
#include "core/tic_file.h"
#include "dosfs/dos_path.h"
#include "screen/window_output.h"
#include "system/fixed_field.h"
#include "system/run_result.h"
#include "tic/tic_name.h"

namespace {

// Writes by length, so `text` needs no closing NUL. A failed write isn't reported here: the
// stream's error flag keeps it until write_tic_lines tests it.
void put_text(FILE* stream, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

// Writes one line of `tic` as its kind says; returns false when the line is left out.
bool write_line(FILE* stream, const TicFile* tic, const TicLine* line, int keep_point_seenbys)
{
    // From, Pw and Area are built from the record's fields, so a value changed there after reading
    // reaches the file in place of the stored text.
    switch (line->kind) {
    case TL_FROM:
        std::fprintf(stream, "From %d:%d/%d", tic->from.zone, tic->from.net, tic->from.node);
        // Point 0 is left off: 2:280/5 with point 0 gives "From 2:280/5", with point 3 "From
        // 2:280/5.3".
        if (tic->from.point != 0)
            std::fprintf(stream, ".%d", tic->from.point);
        return true;
    case TL_PW:
        put_text(stream, "Pw ");
        put_text(stream, field_text(tic->pw));
        return true;
    case TL_AREA:
        put_text(stream, "Area ");
        put_text(stream, field_text(tic->area_tag));
        return true;
    case TL_SEENBY_POINT:
        // Returns before anything is written, so the caller adds no newline and no blank line
        // appears.
        if (!keep_point_seenbys)
            return false;
        break;
    default: break;
    }
    put_text(stream, line->text);
    return true;
}

}  // namespace

int write_tic_lines(FILE* stream, const TicFile* tic, int keep_point_seenbys)
{
    for (const TicLine* line = tic->lines; line; line = line->next)
        if (write_line(stream, tic, line, keep_point_seenbys))
            std::fputc('\n', stream);
    // The flush brings out errors of text still buffered; ferror catches an earlier failed write
    // that a later good flush would hide.
    return std::fflush(stream) == 0 && !std::ferror(stream) ? 1 : 0;
}

FILE* new_tic_file(char* path, const TicNameNote& note, std::string* real)
{
    FILE* stream = nullptr;
    int created = create_tic_name(path, &stream, note, real);
    // Negative means `note` refused the name, which the caller handles; 0 ends the run below.
    if (created < 0)
        return nullptr;
    if (!created) {
        winPrintf("Unable to open unique TIC file to write to\n");
        winPrintf("Terminal error has occured, exiting\n");
        end_run(EXIT_FAILED,
                "Unable to open a unique TIC file in " + shown_path(field_text(cf.tic_out_dir)));
    }
    return stream;
}

int finish_tic_file(FILE* stream, const TicFile* tic, int keep_point_seenbys)
{
    int written = write_tic_lines(stream, tic, keep_point_seenbys);
    // fclose may change errno, so the value from the failed write is kept across it.
    int error = errno;
    int closed = std::fclose(stream);
    if (!written)
        errno = error;
    return written ? closed : EOF;
}

int write_tic(TicFile* tic, char* path, int keep_point_seenbys)
{
    return finish_tic_file(new_tic_file(path), tic, keep_point_seenbys);
}
