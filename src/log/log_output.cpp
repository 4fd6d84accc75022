#include "log/log_output.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>

#include "system/signal_cleanup.h"

namespace {

// Room for many lines of LOG_LINE_MAX characters; a batch that outgrows it is written in parts.
constexpr std::size_t HELD_MAX = 32 * 1024;

char held[HELD_MAX];
// The handler reads these while the program may be in the middle of changing them: `held_size`
// grows only after the bytes are in place, and `written_size` tells how much of them a write in
// progress has put out already.
std::atomic<std::size_t> held_size{0};
std::atomic<std::size_t> written_size{0};
std::atomic<int> log_fd{-1};
std::atomic<long> utc_offset_seen{0};
int batch_depth = 0;

// Writes all `size` bytes of `data`, as far as the file takes them.
void write_out(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void write_held()
{
    std::size_t size = held_size.load();
    int fd = log_fd.load();
    if (size == 0 || fd < 0)
        return;
    write_out(fd, held, size);
    written_size.store(size);
    held_size.store(0);
    written_size.store(0);
}

// Appends the decimal digits of `value` at `out`; returns the end.
char* put_number(char* out, long value, int width)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 23);
    while (n < width)
        digits[n++] = '0';
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

char* put_text(char* out, const char* text)
{
    std::size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return out + n;
}

// "dd Mon HH:MM:SS" of the local time `local` (seconds since the epoch, offset applied),
// computed without the time zone functions, which are not async-signal-safe.
char* put_stamp(char* out, long long local)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    long long days = local / 86400;
    long long second = local % 86400;
    if (second < 0) {
        second += 86400;
        --days;
    }
    // Day and month of the civil calendar from the days since 1970-01-01.
    long long z = days + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long day = static_cast<long>(doy - (153 * mp + 2) / 5 + 1);
    int month = static_cast<int>(mp < 10 ? mp + 2 : mp - 10);
    out = put_number(out, day, 2);
    *out++ = ' ';
    out = put_text(out, months[month]);
    *out++ = ' ';
    out = put_number(out, static_cast<long>(second / 3600), 2);
    *out++ = ':';
    out = put_number(out, static_cast<long>(second / 60 % 60), 2);
    *out++ = ':';
    return put_number(out, static_cast<long>(second % 60), 2);
}

}  // namespace

void log_output_open(int fd)
{
    held_size.store(0);
    log_fd.store(fd);
}

void log_output_add(std::string_view line, long utc_offset)
{
    utc_offset_seen.store(utc_offset);
    log_output_add(line);
}

void log_output_add(std::string_view line)
{
    if (log_fd.load() < 0)
        return;
    std::size_t size = held_size.load();
    if (size + line.size() + 2 > HELD_MAX) {
        write_held();
        size = 0;
    }
    std::size_t n = std::min(line.size(), HELD_MAX - 2);
    std::memcpy(held + size, line.data(), n);
    held[size + n] = '\r';
    held[size + n + 1] = '\n';
    held_size.store(size + n + 2);
    if (batch_depth == 0)
        write_held();
}

void log_output_begin_batch()
{
    ++batch_depth;
}

void log_output_end_batch()
{
    if (batch_depth > 0 && --batch_depth == 0)
        write_held();
}

void log_output_close()
{
    write_held();
    log_fd.store(-1);
}

void log_output_on_signal()
{
    int fd = log_fd.load();
    if (fd < 0)
        return;
    std::size_t written = written_size.load();
    std::size_t size = held_size.load();
    if (size > written)
        write_out(fd, held + written, size - written);
    // The clock of the other lines (time() may lag the precise clock by a tick); both are
    // async-signal-safe.
    std::time_t now = std::time(nullptr);
    char line[128];
    char* end = put_text(line, "+ ");
    end = put_stamp(end, static_cast<long long>(now) + utc_offset_seen.load());
    end = put_text(end, " FENDO Fendo ended by signal ");
    end = put_number(end, ending_signal(), 1);
    end = put_text(end, "\r\n");
    write_out(fd, line, static_cast<std::size_t>(end - line));
    log_fd.store(-1);
}
