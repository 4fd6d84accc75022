// load_dupes and write_dupes: a whole dupe file as a list, for the maintenance run.
#include "dupe/dupe_list.h"

#include <cerrno>
#include <cstdio>

#include "dosfs/dos_file_type.h"
#include "dosfs/dos_open.h"
#include "dosfs/replacement_file.h"
#include "dupe/dupe_line.h"
#include "dupe/dupe_memory.h"
#include "system/fixed_field.h"

// Turns a dupe file into a linked list in file order and back. The caller owns a loaded list and
// ends it with free_dupes or write_dupes; the latter releases it even when writing fails. Loading
// goes through open_dupe_file, which tells an absent file from an unreadable one; this overload
// drops that difference, so null may mean either, or no entries.
DupeEntry* load_dupes(const std::string& path)
{
    bool unreadable = false;
    return load_dupes(path, &unreadable);
}

FILE* open_dupe_file(const std::string& path, bool* missing)
{
    DosFileType type;
    errno = 0;
    FILE* file = dos_open_regular(path, &type);
    *missing = !file && type == DosFileType::missing;
    // A regular file that fails to open keeps the errno its attempt left.
    if (!file && type != DosFileType::regular && !*missing)
        errno = type == DosFileType::directory ? EISDIR : EINVAL;
    return file;
}

DupeEntry* load_dupes(const std::string& path, bool* unreadable)
{
    bool missing = false;
    FilePtr file(open_dupe_file(path, &missing));
    *unreadable = !file && !missing;
    if (!file)
        return nullptr;
    DupeReader reader(file.get());
    DupeEntry* head = nullptr;
    // Points at the link to fill next: head first, then the last entry's next.
    DupeEntry** tail = &head;
    char line[DUPE_LONG_LINE_MAX + 1];
    bool complete = true;
    DupeLine fields;
    while (reader.next(line, &complete)) {
        if (!parse_dupe_line(line, &fields))
            continue;
        auto* entry = new DupeEntry;
        // Copies the name, which points into `line`, before the next read overwrites it.
        entry->file_name = fields.name;
        entry->crc = fields.crc;
        entry->stamp = fields.stamp;
        *tail = entry;
        tail = &entry->next;
    }
    if (reader.failed()) {
        *unreadable = true;
        free_dupes(head);
        return nullptr;
    }
    return head;
}

void free_dupes(DupeEntry* list)
{
    while (list) {
        DupeEntry* next = list->next;
        delete list;
        list = next;
    }
}

int write_dupes(DupeEntry* list, const std::string& path)
{
    ReplacementFile file(path, "wb");
    bool ok = file.ok();
    while (list) {
        DupeEntry* next = list->next;
        // After one failed write, && skips the others while the loop still releases every entry.
        ok = ok && write_dupe_line(file.get(), list->file_name, list->crc, list->stamp);
        delete list;
        list = next;
    }
    ok = ok && file.commit();
    // is_dupe must not answer from what it read before the file was replaced.
    forget_dupe_file(path);
    return ok ? 1 : 0;
}
