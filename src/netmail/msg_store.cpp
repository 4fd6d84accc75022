// Storing messages as *.msg files: the file format, numbering, and the attribute rewrite.
#include "netmail/msg_store.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <string>

#include "core/config.h"
#include "dosfs/dos_file.h"
#include "dosfs/dos_path.h"
#include "dosfs/find.h"
#include "log/error.h"
#include "log/log.h"
#include "netmail/msg_write.h"
#include "screen/window_output.h"
#include "version.h"

int16_t next_msg_number = 0;

namespace {

// The line that ends every message except file attaches.
constexpr const char* TEAR_LINE = "\r--- Fendo V" FENDO_VERSION "\r";
// The largest message number: numbers are 16-bit.
constexpr long MSG_NUMBER_MAX = 32767;
// The first number in a netmail directory that holds no message: crashmail and other tossers
// keep 1.msg as their high-water mark and never send it.
constexpr long FIRST_MSG_NUMBER = 2;

// Writes header and text of `msg` to `file`. 1, or 0 on a write error.
int write_msg(const Msg* msg, FILE* file)
{
    const MsgHeader* header = msg;
    if (fwrite(header, 1, sizeof(MsgHeader), file) != sizeof(MsgHeader))
        return 0;
    for (const MsgLine* line = msg->lines; line; line = line->next)
        fwrite(line->text.data(), 1, line->text.size(), file);
    fputc('\n', file);
    if (!(msg->attribute & MSG_ATTR_FILE_ATTACHED))
        fputs(TEAR_LINE, file);
    fputc('\0', file);
    return ferror(file) ? 0 : 1;
}

// Writes the message into the new file `file` at `path` and closes it. 1 on success, 0 on
// a write error (the broken file is removed, so that the mailer never sends half a message).
int finish_msg_file(const Msg* msg, FILE* file, const std::string& path)
{
    int written = write_msg(msg, file);
    if (fclose(file) != 0)
        written = 0;
    if (!written)
        dos_remove(path);
    return written;
}

// The decimal number at the start of `name` (0 when it does not start with a digit), capped
// just above the largest message number.
long leading_number(const char* name)
{
    long n = 0;
    for (; std::isdigit(static_cast<unsigned char>(*name)) && n <= MSG_NUMBER_MAX; ++name)
        n = n * 10 + (*name - '0');
    return n;
}

// One more than the largest message number in the netmail directory (FIRST_MSG_NUMBER when
// it has none).
long scan_msg_numbers()
{
    char pattern[256];
    dircat(pattern, cf.netmail_dir, "*.msg");
    long largest = 0;
    FindRecord rec;
    for (int rc = tmlFindFirst(pattern, &rec, TML_FIND_FILES); rc == 0; rc = tmlFindNext(&rec)) {
        long n = leading_number(rec.name);
        if (n > largest)
            largest = n;
    }
    return largest > 0 ? largest + 1 : FIRST_MSG_NUMBER;
}

// The first number to try for the next message: from the directory scan at the first call,
// above MSG_NUMBER_MAX once the numbers are used up.
long first_free_number()
{
    if (next_msg_number == 0)
        return scan_msg_numbers();
    return next_msg_number > 0 ? next_msg_number : MSG_NUMBER_MAX + 1;
}

}  // namespace

int msg_out(const Msg* msg, const char* path)
{
    FILE* file = dos_fopen(path, "wb");
    if (!file) {
        err = ERR_OPEN;
        return 0;
    }
    return finish_msg_file(msg, file, path);
}

int send_msg(Msg* msg)
{
    // A number that another program has taken since the scan is skipped, never overwritten:
    // the file is created only when no file of that name exists, in any letter case.
    for (long number = first_free_number(); number <= MSG_NUMBER_MAX; ++number) {
        char name[32];  // room for any long, so the compiler sees no truncation
        char path[256];
        snprintf(name, sizeof name, "%ld.msg", number);
        dircat(path, cf.netmail_dir, name);
        FILE* file = dos_fopen(path, "wbx");
        if (!file && errno == EEXIST)
            continue;
        next_msg_number = static_cast<int16_t>(number < MSG_NUMBER_MAX ? number + 1 : -1);
        if (!file) {
            err = ERR_OPEN;
            return 0;
        }
        return finish_msg_file(msg, file, path);
    }
    next_msg_number = -1;
    err = ERR_OPEN;
    return 0;
}

int new_atts(const char* path, uint16_t attribute)
{
    FILE* file = dos_fopen(path, "r+b");
    if (!file)
        return 0;
    bool marked = fseek(file, offsetof(MsgHeader, attribute), SEEK_SET) == 0 &&
                  fwrite(&attribute, sizeof attribute, 1, file) == 1;
    if (fclose(file) != 0)
        marked = false;
    if (!marked) {
        log_print("Warning : Error marking message as read", LOG_ALWAYS);
        winPrintf("Warning : Error marking %s as read\n", shown_path(path).c_str());
    }
    return marked ? 1 : 0;
}
