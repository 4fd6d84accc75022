/*
 * Opens a database and reads it record by record, noting the outcome in one DatabaseLoad.
 * open_database resets that result, so it must run before the first read; a read that returns
 * false but leaves the status at loaded is the normal end.
 */
#include "core/database_load.h"

#include <cerrno>

bool database_usable(const DatabaseLoad& load)
{
    return load.status == DatabaseLoad::loaded || load.status == DatabaseLoad::missing;
}

FILE* open_database(const std::string& path, DatabaseLoad* load)
{
    *load = DatabaseLoad{};
    DosFileType type;
    // Keeps an earlier call's errno out of load->error.
    errno = 0;
    FILE* file = dos_open_regular(path, &type);
    if (file)
        return file;
    if (type == DosFileType::missing) {
        load->status = DatabaseLoad::missing;
    } else if (type != DosFileType::regular) {
        load->status = DatabaseLoad::not_regular;
        load->type = type;
    } else {
        load->status = DatabaseLoad::unreadable;
        load->error = errno;
    }
    return nullptr;
}

bool read_database_record(FILE* file, void* record, std::size_t size, long offset,
                          DatabaseLoad* load)
{
    std::size_t n = std::fread(record, 1, size, file);
    if (n == size)
        return true;
    if (std::ferror(file)) {
        load->status = DatabaseLoad::unreadable;
        load->error = errno;
    } else if (n > 0) {
        // With 286-byte records, a 300-byte file gives 14 bytes on the second read: cut, at offset
        // 286.
        load->status = DatabaseLoad::cut;
        load->offset = offset;
    }
    return false;
}
