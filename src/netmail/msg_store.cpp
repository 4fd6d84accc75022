// Storing messages as *.msg files: the file format, numbering, and the attribute rewrite.
#include "netmail/msg_store.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/config.h"
#include "dosfs/dos_entries.h"
#include "dosfs/dos_file_type.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_path.h"
#include "dosfs/dos_resolve.h"
#include "dosfs/find.h"
#include "dosfs/replacement_file.h"
#include "log/error.h"
#include "log/log.h"
#include "netmail/msg_write.h"
#include "screen/window_output.h"
#include "system/char_case.h"
#include "version.h"

int16_t next_msg_number = 0;

namespace {

// The line that ends every message except file attaches.
const std::string TEAR_LINE = std::string("\r") + FENDO_TEAR_LINE + FENDO_VERSION "\r";
// The largest message number: numbers are 16-bit.
constexpr long MSG_NUMBER_MAX = 32767;
// The first number in a netmail directory that holds no message: crashmail and other tossers
// keep 1.msg as their high-water mark and never send it.
constexpr long FIRST_MSG_NUMBER = 2;
// The name whose temporary files hold messages being written (no tosser takes it for one).
constexpr const char* MSG_TEMP_NAME = "fendo-msg";
// Stored messages can hold a password: readable by their owner and group only.
constexpr mode_t MSG_FILE_PERMS = 0640;

// The numbers a message of the netmail directory has (from the scan, and those stored since).
std::vector<bool> numbers_taken;
// Why the last store failed.
std::string store_failure;
// The messages send_msg keeps while they are held.
std::vector<std::string> held;
bool holding = false;

std::string netmail_path(const std::string& name)
{
    char path[512];
    return dircat(path, cf.netmail_dir, name.c_str());
}

// Writes header and text of `msg` to `file`. 1, or 0 on a write error.
int write_msg(const Msg* msg, FILE* file)
{
    std::string bytes = msg_bytes(msg);
    return fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() ? 1 : 0;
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

// The number of a message name "<digits>.msg" (any letter case) up to MSG_NUMBER_MAX; 0 for
// any other name.
long msg_name_number(const char* name)
{
    long n = leading_number(name);
    const char* rest = name;
    while (std::isdigit(static_cast<unsigned char>(*rest)))
        ++rest;
    return n <= MSG_NUMBER_MAX && same_text_any_case(rest, ".msg") ? n : 0;
}

// Notes the numbers the netmail directory holds; returns the first number to try: one more
// than the largest leading number of a *.msg name (FIRST_MSG_NUMBER when it has none).
long scan_msg_numbers()
{
    numbers_taken.assign(MSG_NUMBER_MAX + 1, false);
    long largest = 0;
    for (const std::string& name : find_file_names(cf.netmail_dir, "*.msg")) {
        largest = std::max(largest, leading_number(name.c_str()));
        numbers_taken[msg_name_number(name.c_str())] = true;
    }
    return largest > 0 ? largest + 1 : FIRST_MSG_NUMBER;
}

// The next number that no message had at the scan, from `from` up to MSG_NUMBER_MAX and then
// on from FIRST_MSG_NUMBER; 0 when every number is taken.
long free_number_from(long from)
{
    const long span = MSG_NUMBER_MAX - FIRST_MSG_NUMBER + 1;
    const long start = std::clamp(from, FIRST_MSG_NUMBER, MSG_NUMBER_MAX) - FIRST_MSG_NUMBER;
    for (long i = 0; i < span; ++i) {
        long n = FIRST_MSG_NUMBER + (start + i) % span;
        if (!numbers_taken[n])
            return n;
    }
    return 0;
}

// Gives the finished `file` the next free number. A number that another program has taken
// since the scan is skipped, never replaced: the name is taken only when no file has it, in any
// letter case. 1, or 0 with store_failure set.
int give_number(ReplacementFile& file)
{
    if (next_msg_number == 0) {
        long first = scan_msg_numbers();
        next_msg_number = static_cast<int16_t>(first > MSG_NUMBER_MAX ? FIRST_MSG_NUMBER : first);
    }
    for (long number = free_number_from(next_msg_number); number != 0;
         number = free_number_from(number)) {
        numbers_taken[number] = true;
        char name[32];  // room for any long, so the compiler sees no truncation
        snprintf(name, sizeof name, "%ld.msg", number);
        if (dos_exists(netmail_path(name)))
            continue;
        if (file.commit_new(name)) {
            next_msg_number =
                static_cast<int16_t>(number < MSG_NUMBER_MAX ? number + 1 : FIRST_MSG_NUMBER);
            return 1;
        }
        if (errno != EEXIST) {
            store_failure = std::strerror(errno);
            return 0;
        }
    }
    next_msg_number = -1;
    store_failure = "no message number from 2 to 32767 is free";
    return 0;
}

}  // namespace

std::string msg_bytes(const Msg* msg)
{
    const MsgHeader* header = msg;
    std::string bytes(reinterpret_cast<const char*>(header), sizeof(MsgHeader));
    for (const MsgLine* line = msg->lines; line; line = line->next)
        bytes += line->text;
    bytes += '\n';
    if (!(msg->attribute & MSG_ATTR_FILE_ATTACHED))
        bytes += TEAR_LINE;
    bytes += '\0';
    return bytes;
}

int msg_out(const Msg* msg, const char* path)
{
    FILE* file = dos_fopen(path, "wb");
    if (!file) {
        err = ERR_OPEN;
        return 0;
    }
    int written = write_msg(msg, file);
    if (fclose(file) != 0)
        written = 0;
    if (!written)
        dos_remove(path);
    return written;
}

int store_msg_bytes(const std::string& bytes)
{
    if (next_msg_number < 0) {
        err = ERR_OPEN;
        store_failure = "no message number from 2 to 32767 is free";
        return 0;
    }
    ReplacementFile file(netmail_path(MSG_TEMP_NAME), "wb", Replacing::name, MSG_FILE_PERMS);
    if (!file.ok() || fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        err = ERR_OPEN;
        store_failure = std::strerror(errno);
        return 0;
    }
    if (!give_number(file)) {
        err = ERR_OPEN;
        return 0;
    }
    return 1;
}

int send_msg(Msg* msg)
{
    if (!holding)
        return store_msg_bytes(msg_bytes(msg));
    try {
        held.push_back(msg_bytes(msg));
    } catch (const std::bad_alloc&) {
        err = ERR_MEMORY;
        store_failure = "out of memory";
        return 0;
    }
    return 1;
}

const std::string& msg_store_failure()
{
    return store_failure;
}

void hold_msgs()
{
    holding = true;
}

std::vector<std::string> take_held_msgs()
{
    holding = false;
    return std::exchange(held, {});
}

bool msg_already_stored(const std::string& bytes)
{
    char pattern[256];
    dircat(pattern, cf.netmail_dir, "*.msg");
    FindRecord rec;
    for (int rc = tmlFindFirst(pattern, &rec, TML_FIND_FILES); rc == 0; rc = tmlFindNext(&rec)) {
        std::string path = netmail_path(rec.name);
        if (dos_file_size(path) != static_cast<long long>(bytes.size()))
            continue;
        DosFileType type;
        FilePtr file(dos_open_regular(path, &type));
        std::string content(bytes.size(), '\0');
        if (file && fread(content.data(), 1, content.size(), file.get()) == content.size() &&
            content == bytes)
            return true;
    }
    return false;
}

int remove_msg_leftovers()
{
    return remove_replacement_leftovers(netmail_path(MSG_TEMP_NAME), Replacing::name);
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
