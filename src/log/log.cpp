// The log file: lines written at once or a batch at a time, the closing line written at
// process exit and on the signals that end the program.
#include "log/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "core/config.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_path.h"
#include "log/log_output.h"
#include "system/english_time.h"
#include "system/fixed_field.h"
#include "system/local_time.h"
#include "system/run_result.h"
#include "system/shown_text.h"
#include "system/signal_cleanup.h"
#include "version.h"

namespace {

// Marker of each level, indexed by level + 2 (levels -2 to 13).
constexpr char log_chars[] = "*+!###%%*#%&@!!!";
constexpr int LOG_CHARS_COUNT = sizeof log_chars - 1;
// Marker of levels beyond the table.
constexpr char UNLISTED_MARKER = '!';

FILE* log_stream = nullptr;

char marker(int level)
{
    int index = level + 2;
    return index >= 0 && index < LOG_CHARS_COUNT ? log_chars[index] : UNLISTED_MARKER;
}

bool level_on(int level)
{
    if (level == LOG_ERROR || level == LOG_ALWAYS || cf.log_levels[0])
        return true;
    return level >= 1 && level < static_cast<int>(sizeof cf.log_levels) && cf.log_levels[level];
}

}  // namespace

namespace {

// Writes the line of log_line into `line` (room for LOG_LINE_MAX bytes); returns its length.
std::size_t put_log_line(char* line, const std::tm& when, int level, const char* text)
{
    // The stamp of the last line, made again when a field that it shows has changed. Plain
    // storage, as the closing line is written by an exit handler after static objects are gone.
    static std::tm stamped{};
    static char stamp[64] = "";
    static std::size_t stamp_size = 0;
    if (!stamp[0] || when.tm_sec != stamped.tm_sec || when.tm_min != stamped.tm_min ||
        when.tm_hour != stamped.tm_hour || when.tm_mday != stamped.tm_mday ||
        when.tm_mon != stamped.tm_mon) {
        std::snprintf(stamp, sizeof stamp, "%s",
                      english_time(when, "%d %b %H:%M:%S FENDO").c_str());
        stamp_size = std::strlen(stamp);
        stamped = when;
    }
    // Marker, blank, stamp, blank: within the limit, as the stamp is short.
    static_assert(sizeof stamp + 3 < LOG_LINE_MAX);
    std::size_t used = 0;
    line[used++] = marker(level);
    line[used++] = ' ';
    std::memcpy(line + used, stamp, stamp_size);
    used += stamp_size;
    line[used++] = ' ';
    return used + put_shown_text(line + used, LOG_LINE_MAX - used, text);
}

}  // namespace

std::string log_line(const std::tm& when, int level, const char* text)
{
    char line[LOG_LINE_MAX];
    return std::string(line, put_log_line(line, when, level, text));
}

void open_log()
{
    static bool close_registered = false;
    std::string path(field_text(cf.log_path));
    if (log_stream || path.empty())
        return;
    // Binary: the output puts in the CR LF line ends itself.
    log_stream = dos_fopen(path, "ab");
    if (!log_stream) {
        std::printf("WARNING : Unable to open %s\n\n", shown_path(path).c_str());
        std::fflush(stdout);
        return;
    }
    if (!close_registered) {
        std::atexit(close_log);
        add_signal_cleanup(log_output_on_signal);
        close_registered = true;
    }
    log_output_open(fileno(log_stream));
    LogBatch start;
    log_output_add("");
    log_print("Fendo " FENDO_VERSION " started", LOG_ALWAYS);
}

void log_print(const char* text, int level)
{
    if (!log_stream || !level_on(level))
        return;
    std::time_t now = std::time(nullptr);
    std::tm when{};
    local_time(now, &when);
    char line[LOG_LINE_MAX];
    log_output_add(std::string_view(line, put_log_line(line, when, level, text)), when.tm_gmtoff);
}

LogBatch::LogBatch()
{
    log_output_begin_batch();
}

LogBatch::~LogBatch()
{
    log_output_end_batch();
}

void close_log()
{
    if (!log_stream)
        return;
    if (run_exit_code() == 0) {
        log_print("Fendo ended", LOG_ALWAYS);
    } else {
        std::string text = "Fendo ended with exit code " + std::to_string(run_exit_code()) + ": " +
                           run_failure_reason();
        log_print(text.c_str(), LOG_ALWAYS);
    }
    log_output_close();
    std::fclose(log_stream);
    log_stream = nullptr;
}
