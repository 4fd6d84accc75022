#include "tic/file_wait.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

#include "dosfs/dos_append.h"
#include "dosfs/dos_entries.h"
#include "dosfs/dos_file_type.h"
#include "dosfs/dos_path.h"
#include "dosfs/dos_resolve.h"
#include "dosfs/replacement_file.h"
#include "log/log.h"
#include "screen/window_output.h"
#include "system/shown_text.h"

namespace {

// The lines of the record read at the start of the toss, and those of this run's waiting TICs.
std::set<std::string> logged_before;
std::set<std::string> still_waiting;
// The TIC names of the lines read, so that most TICs are told at once that none of theirs is.
std::set<std::string, std::less<>> names_logged_before;

// The record's line of the TIC, without line end; "" when the TIC cannot be looked at or its
// name cannot be held on a line.
std::string identity(const std::string& name, const char* tic_path)
{
    struct stat st;
    if (name.find_first_of("\r\n") != std::string::npos || !dos_lookup(tic_path, &st).exists)
        return "";
    return std::to_string(static_cast<long long>(st.st_mtime)) + " " +
           std::to_string(static_cast<long long>(st.st_size)) + " " + name;
}

// Takes a line of the record as read: "time size name".
void note_line_read(const std::string& line)
{
    logged_before.insert(line);
    std::size_t blank = line.find(' ');
    if (blank != std::string::npos && (blank = line.find(' ', blank + 1)) != std::string::npos)
        names_logged_before.insert(line.substr(blank + 1));
}

void record_failed(const char* what, int error)
{
    std::string line = std::string("Unable to ") + what + " " + WAITING_FILE + " (" +
                       std::strerror(error) + "); waiting TICs are logged again";
    winPrintf(" Error : %s\n", shown_text(line).c_str());
    log_print(("ERROR : " + line).c_str(), LOG_ERROR);
}

}  // namespace

bool tic_may_wait(const char* tic_path, int wait_hours)
{
    struct stat st;
    if (wait_hours <= 0 || !dos_lookup(tic_path, &st).exists)
        return false;
    // A modification time in the future gives a negative age, so that TIC waits.
    const int64_t age = static_cast<int64_t>(time(nullptr)) - st.st_mtime;
    return age < static_cast<int64_t>(wait_hours) * 3600;
}

void waiting_open()
{
    logged_before.clear();
    still_waiting.clear();
    names_logged_before.clear();
    // A rewrite of the record that a kill cut short leaves its temporary file.
    remove_replacement_leftovers(WAITING_FILE, Replacing::name);
    DosFileType type;
    std::optional<std::string> text = dos_read_regular(WAITING_FILE, &type);
    if (!text)
        return;
    // Only whole lines count: a write cut short leaves no line end.
    for (std::size_t at = 0, end; (end = text->find('\n', at)) != std::string::npos; at = end + 1)
        note_line_read(text->substr(at, end - at));
}

bool waiting_logged_name(std::string_view name)
{
    return names_logged_before.contains(name);
}

bool waiting_logged(const std::string& name, const char* tic_path)
{
    std::string line = identity(name, tic_path);
    if (line.empty() || !logged_before.contains(line))
        return false;
    still_waiting.insert(line);
    return true;
}

void waiting_note(const std::string& name, const char* tic_path)
{
    std::string line = identity(name, tic_path);
    if (line.empty())
        return;
    still_waiting.insert(line);
    line += '\n';
    if (dos_append(WAITING_FILE, line.data(), line.size()) != 0)
        record_failed("write", errno);
}

void waiting_close()
{
    if (still_waiting == logged_before)
        return;
    logged_before = still_waiting;
    if (still_waiting.empty()) {
        if (dos_exists(WAITING_FILE) && dos_remove(WAITING_FILE) != 0)
            record_failed("delete", errno);
        return;
    }
    ReplacementFile record(WAITING_FILE, "wb", Replacing::name);
    if (record.ok())
        for (const std::string& line : still_waiting)
            std::fprintf(record.get(), "%s\n", line.c_str());
    if (!record.ok() || !record.commit())
        record_failed("write", errno);
}
