#include "listing/file_list.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <utility>

#include "core/file_name_rule.h"
#include "dosfs/dos_append.h"
#include "dosfs/dos_entries.h"
#include "dosfs/dos_file_type.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_path.h"
#include "dosfs/dos_resolve.h"
#include "dosfs/replacement_file.h"
#include "dosfs/text_stream.h"
#include "listing/template.h"
#include "log/log.h"
#include "system/char_case.h"
#include "system/fixed_field.h"

namespace {

// Reads the next whole line, with its "\n" when it has one, whatever its length and bytes.
// Returns false at the end of the list or on a read error (ferror tells which).
bool read_whole_line(FILE* stream, std::string* line)
{
    line->clear();
    int c;
    while ((c = getc(stream)) != EOF) {
        line->push_back(static_cast<char>(c));
        if (c == '\n')
            return true;
    }
    return !line->empty() && !ferror(stream);
}

// True when `line` is an entry (no blank first) whose first word is `name`, in any case.
bool is_entry_of(const std::string& line, std::string_view name)
{
    if (name.empty() || line.empty() || line[0] == ' ')
        return false;
    std::size_t end = line.find_first_of(" \n");
    std::string_view word = std::string_view(line).substr(0, end);
    return same_text_any_case(word, name);
}

// The errno of a list that is there but no regular file of type `type`.
int not_regular_error(DosFileType type)
{
    return type == DosFileType::directory ? EISDIR : EINVAL;
}

// Opens the list at `list_path` for reading as a DOS text stream when it is a regular file; a
// FIFO or a device is never opened for reading, so a read can neither wait nor go on for ever.
// Returns the stream, with the list's stat in `st`; null with `*missing` true when there is no
// list, else with errno.
FILE* open_list(const std::string& list_path, bool* missing, struct stat* st)
{
    DosFileType type;
    errno = 0;
    int fd = dos_open_regular_fd(list_path, O_RDONLY, &type, st);
    *missing = fd < 0 && type == DosFileType::missing;
    if (fd < 0) {
        if (type != DosFileType::regular && !*missing)
            errno = not_regular_error(type);
        return nullptr;
    }
    FILE* list = text_stream_open(fd, "r");
    if (!list) {
        int saved = errno;
        close(fd);
        errno = saved;
    }
    return list;
}

// True when a line of the list at `list_path` passes `wanted`; false also when it cannot be
// read or is no regular file.
template <typename Wanted>
bool list_has_line(const std::string& list_path, Wanted wanted)
{
    bool missing = false;
    struct stat st;
    FilePtr list(open_list(list_path, &missing, &st));
    if (!list)
        return false;
    std::string line;
    while (read_whole_line(list.get(), &line))
        if (wanted(line))
            return true;
    return false;
}

// True when `name` can name a file of the area's directory: 1 to FILE_NAME_MAX characters
// without a directory or drive part.
bool names_file_in_directory(std::string_view name)
{
    return !name.empty() && name.size() <= FILE_NAME_MAX &&
           name.find_first_of("\\/:") == std::string_view::npos;
}

// The DOS end-of-file mark: DOS readers stop at it, so new entries go before a trailing one.
constexpr char DOS_EOF = '\x1A';
// How many bytes of the list's end are read at a time to find its last character.
constexpr long TAIL_CHUNK = 256;

// What the end of a list needs before an entry is appended.
struct ListEnd {
    long long size = 0;     // the list's size
    long long keep = 0;     // the size without its trailing end-of-file marks
    const char* line = "";  // the line end that its last line lacks
};

// The line end that a list whose last character is `last` needs before a new line.
const char* missing_line_end(char last)
{
    return last == '\n' ? "" : last == '\r' ? "\n" : "\r\n";
}

// Reads the end of the open list `fd`, `size` bytes long, into `end`. False with errno on a
// read error.
bool read_list_end(int fd, long long size, ListEnd* end)
{
    end->size = size;
    long long at = size;
    char chunk[TAIL_CHUNK];
    while (at > 0) {
        long long n = at < TAIL_CHUNK ? at : TAIL_CHUNK;
        ssize_t got = pread(fd, chunk, static_cast<size_t>(n), static_cast<off_t>(at - n));
        if (got != n) {
            if (got >= 0)
                errno = EIO;  // the list got shorter while it was read
            return false;
        }
        while (n > 0 && chunk[n - 1] == DOS_EOF) {
            --n;
            --at;
        }
        if (n > 0) {
            end->line = missing_line_end(chunk[n - 1]);
            break;
        }
    }
    end->keep = at;
    return true;
}

// The size that this run's last append left each list at, by device and inode: a list of that
// size still ends with the line end of that append (only this run writes in place to its
// lists; a rewrite makes a new file), so its end needs no reading before the next entry.
std::map<std::pair<dev_t, ino_t>, long long> appended_sizes;

// The end of the open list `fd` of stat `st` before an entry is appended: known when this
// run's last append left it at its size, else read. False with errno on a read error.
bool find_list_end(int fd, const struct stat& st, ListEnd* end)
{
    auto known = appended_sizes.find({st.st_dev, st.st_ino});
    if (known != appended_sizes.end() && known->second == st.st_size) {
        *end = ListEnd{st.st_size, st.st_size, ""};
        return true;
    }
    return read_list_end(fd, st.st_size, end);
}

// Notes that an append left the list of stat `st` at `size` bytes.
void note_appended(const struct stat& st, long long size)
{
    appended_sizes[{st.st_dev, st.st_ino}] = size;
}

// Creates the missing list at `real` (as dos_resolve gives it) with `text`. Returns 1, or 0
// with errno.
int create_list(const std::string& real, const std::string& text)
{
    struct stat st;
    int fd = dos_open_append(DosPath{real, false}, &st);
    if (fd < 0)
        return 0;
    if (dos_append_fd(fd, text.data(), text.size()) != 0)
        return 0;
    note_appended(st, st.st_size + static_cast<long long>(text.size()));
    return 1;
}

// The area's directory joined with `name`.
std::string in_directory(const AreaRecord* area, const std::string& name)
{
    char path[sizeof AreaFileRecord::directory + sizeof AreaFileRecord::list_name + 1];
    return dircat(path, std::string(field_text(area->directory)).c_str(), name.c_str());
}

}  // namespace

bool is_files_bbs(const char* list_name)
{
    // Compares the terminator too, and reads no more than that from the field.
    return strncasecmp(list_name, "FILES.BBS", sizeof "FILES.BBS") == 0;
}

std::string file_list_path(const AreaRecord* area)
{
    std::string_view name = field_text(area->list_name);
    if (!name.empty() && (name[0] == '\\' || name[0] == '/' || (name.size() > 1 && name[1] == ':')))
        return std::string(name);
    return in_directory(area, std::string(name));
}

int file_list_append(const std::string& list_path, const std::string& entry)
{
    std::string text;
    for (char c : entry)
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    text += "\r\n";
    // An existing list is read at its end, cut and appended to through one descriptor.
    DosFileType type;
    struct stat st;
    std::string missing_at;
    int fd = dos_open_plain_fd(list_path, O_RDWR | O_APPEND, &type, &st, &missing_at);
    if (fd < 0) {
        if (type == DosFileType::regular)
            return 0;
        // Anything but a list or nothing (a FIFO, a device, a directory) is never written: an
        // open of a FIFO would wait for a reader.
        if (type != DosFileType::missing) {
            errno = not_regular_error(type);
            return 0;
        }
        // No list yet: it is created with the entry.
        return create_list(missing_at, text);
    }
    ListEnd end;
    if (!find_list_end(fd, st, &end) ||
        (end.keep < end.size && ftruncate(fd, static_cast<off_t>(end.keep)) != 0)) {
        int saved = errno;
        close(fd);
        errno = saved;
        return 0;
    }
    std::string ended = end.line + text;
    if (dos_append_fd(fd, ended.data(), ended.size()) != 0) {
        int saved = errno;
        appended_sizes.erase({st.st_dev, st.st_ino});
        errno = saved;
        return 0;
    }
    note_appended(st, end.keep + static_cast<long long>(ended.size()));
    return 1;
}

bool file_list_holds(const std::string& list_path, const std::string& entry)
{
    // An entry and its continuation lines are appended in one write: its line tells.
    std::string first = entry.substr(0, entry.find('\n'));
    return list_has_line(
        list_path, [&](const std::string& line) { return line == first + "\n" || line == first; });
}

std::optional<std::string> file_list_entry(const std::string& list_path, std::string_view name)
{
    std::optional<std::string> found;
    list_has_line(list_path, [&](const std::string& line) {
        if (!is_entry_of(line, name))
            return false;
        found = line.substr(0, line.find_first_of("\r\n"));
        return true;
    });
    return found;
}

int file_list_remove(const std::string& list_path, const char* name, bool with_continuations)
{
    bool missing = false;
    struct stat st;
    FilePtr list(open_list(list_path, &missing, &st));
    if (!list)
        return missing ? 1 : 0;  // no list holds no entry
    ReplacementFile temp(list_path, "w");
    if (!temp.ok()) {
        fputs("Error creating temporary file!\n", stderr);
        return 0;
    }
    std::string line;
    bool removed = false;
    // Within a removed entry's continuation lines (lines that begin with a blank).
    bool in_removed = false;
    while (read_whole_line(list.get(), &line)) {
        in_removed = is_entry_of(line, name) ||
                     (in_removed && with_continuations && !line.empty() && line[0] == ' ');
        if (in_removed)
            removed = true;
        else
            fwrite(line.data(), 1, line.size(), temp.get());
    }
    if (ferror(list.get()))
        return 0;
    list.reset();
    // Nothing removed: the old list stays as it is and the temporary file goes.
    if (!removed)
        return 1;
    // The old list goes, and a new file may get its inode number later.
    appended_sizes.erase({st.st_dev, st.st_ino});
    return temp.commit();
}

int replace_file(const TicFile* tic, const AreaRecord* area)
{
    const std::string& name = tic->full_replaces_name;
    if (!is_files_bbs(area->list_name) || !names_file_in_directory(name))
        return 1;
    // The placed file has already taken the place of its older version and entry.
    if (same_text_any_case(name, tic->full_file_name))
        return 1;
    std::string list_path = file_list_path(area);
    bool listed =
        list_has_line(list_path, [&](const std::string& line) { return is_entry_of(line, name); });
    if (is_files_bbs(name.c_str()) || !listed) {
        log_print(("File " + name + " is not in the file list, not replaced").c_str(), LOG_REPLACE);
        return 1;
    }
    std::string old_file = in_directory(area, name);
    if (!dos_exists(old_file)) {
        log_print("File does not exist to replace", LOG_REPLACE);
        return 1;
    }
    // The entry goes first: a list that cannot be rewritten keeps the file it lists, and a run
    // cut short in between leaves an unlisted file rather than an entry of a deleted one.
    if (!file_list_remove(list_path, name.c_str(),
                          has_long_desc_field(field_text(area->list_template))))
        return 0;
    dos_remove(old_file);
    return 1;
}
