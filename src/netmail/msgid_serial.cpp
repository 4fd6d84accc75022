// MSGID serials reserved in blocks through the serial file of the node directory.
#include "netmail/msgid_serial.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "dosfs/dos_file_type.h"
#include "dosfs/dos_open.h"
#include "dosfs/replacement_file.h"
#include "log/log.h"
#include "screen/window_output.h"
#include "system/run_result.h"

uint32_t msgid_serial = 0;

namespace {

// The last serial of the block this run reserved (valid while msgid_serial is not 0).
uint32_t block_end = 0;

// The most bytes a serial file holds: eight digits and CR LF.
constexpr std::size_t SERIAL_TEXT_MAX = 10;

// Says why the serial file cannot be used and ends the run.
[[noreturn]] void serial_lost(const std::string& problem)
{
    std::string reason = problem + "; no message goes out without a serial of its own";
    winPrintf("\n Error : %s\n", reason.c_str());
    log_print(("ERROR : " + reason).c_str(), LOG_ERROR);
    end_run(EXIT_SERIAL_LOST, reason);
}

// The serial that `text` holds: one to eight hexadecimal digits, then nothing but a line end.
bool parse_serial(const std::string& text, uint32_t* serial)
{
    std::size_t digits = 0;
    while (digits < text.size() && std::isxdigit(static_cast<unsigned char>(text[digits])))
        ++digits;
    std::string rest = text.substr(digits);
    if (digits == 0 || digits > 8 || (rest != "" && rest != "\n" && rest != "\r\n"))
        return false;
    *serial = static_cast<uint32_t>(std::strtoul(text.substr(0, digits).c_str(), nullptr, 16));
    return true;
}

// Writes `serial` to the serial file `path`. False with errno.
bool write_reserved_serial(const std::string& path, uint32_t serial)
{
    ReplacementFile file(path, "wb");
    if (!file.ok())
        return false;
    char text[16];
    int length = std::snprintf(text, sizeof text, "%08lX\n", static_cast<unsigned long>(serial));
    if (std::fwrite(text, 1, static_cast<std::size_t>(length), file.get()) !=
        static_cast<std::size_t>(length))
        return false;
    return file.commit() == 1;
}

}  // namespace

uint32_t first_serial_after(uint32_t reserved, uint32_t clock)
{
    uint32_t next = reserved + 1;
    // Past the largest serial the count starts again from the clock.
    return next != 0 && next > clock ? next : clock;
}

bool read_reserved_serial(const std::string& path, uint32_t* reserved, std::string* problem)
{
    *reserved = 0;
    DosFileType type;
    errno = 0;
    FilePtr file(dos_open_regular(path, &type));
    if (!file && type == DosFileType::missing)
        return true;
    if (!file) {
        *problem = type == DosFileType::regular
                       ? "Unable to read " + path + " (" + std::strerror(errno) + ")"
                       : path + " is not a regular file";
        return false;
    }
    char text[SERIAL_TEXT_MAX + 1];
    std::size_t n = std::fread(text, 1, sizeof text, file.get());
    if (std::ferror(file.get())) {
        *problem = "Unable to read " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    if (n > SERIAL_TEXT_MAX || !parse_serial(std::string(text, n), reserved)) {
        *problem = path + " holds no serial";
        return false;
    }
    return true;
}

uint32_t next_msgid_serial()
{
    if (msgid_serial != 0 && msgid_serial != block_end)
        return ++msgid_serial;
    uint32_t reserved = 0;
    std::string problem;
    if (!read_reserved_serial(MSGID_SERIAL_FILE, &reserved, &problem))
        serial_lost(problem);
    uint32_t first = first_serial_after(reserved, static_cast<uint32_t>(std::time(nullptr)));
    uint32_t last = first + (MSGID_SERIAL_BLOCK - 1);
    if (last < first)
        last = UINT32_MAX;  // the block ends at the largest serial
    if (!write_reserved_serial(MSGID_SERIAL_FILE, last))
        serial_lost(std::string("Unable to write ") + MSGID_SERIAL_FILE + " (" +
                    std::strerror(errno) + ")");
    block_end = last;
    msgid_serial = first;
    return msgid_serial;
}
