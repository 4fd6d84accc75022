// is_dupe: the check of one file against its area's dupe file.
#include "dupe/dupe_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/area.h"
#include "core/config.h"
#include "core/tic_file.h"
#include "dosfs/dos_path.h"
#include "dosfs/dos_resolve.h"
#include "dupe/dupe_append.h"
#include "dupe/dupe_dir.h"
#include "dupe/dupe_line.h"
#include "dupe/dupe_memory.h"
#include "log/log.h"
#include "screen/window_output.h"
#include "system/fixed_field.h"
#include "system/run_result.h"
#include "system/shown_text.h"

namespace {

// Appends one line to the dupe file at once (through its kept descriptor), so that a crash
// loses nothing. Returns true when the line reached the file.
bool append_dupe_line(const DosPath& file, DupeFileMemory* memory, std::string_view name,
                      uint32_t crc, uint32_t stamp)
{
    std::string text = memory->ends_open ? "\r\n" : "";
    text += dupe_line_text(name, crc, stamp);
    return append_to_dupe_file(file, text.data(), text.size()) == 0;
}

// The dupe file of the TIC's area: "<tag cut to 8>.DUP" in cf.dupe_dir, looked up once.
DosPath dupe_file_of(const TicFile* tic)
{
    char tag[9];
    set_field(tag, field_text(tic->area_tag));
    char name[13];
    snprintf(name, sizeof name, "%s.DUP", tag);
    return locate_dupe_file(std::string(field_text(cf.dupe_dir)), name);
}

}  // namespace

bool dupe_check_on(const AreaRecord* area)
{
    return cf.dupe_check && area->dupe_check;
}

int is_dupe(const TicFile* tic)
{
    DupeFileMemory* memory = remember_dupe_file(dupe_file_of(tic));
    return memory && memory->entries.contains(tic->full_file_name, tic->crc) ? 1 : 0;
}

int add_dupe(const TicFile* tic)
{
    DosPath file = dupe_file_of(tic);
    DupeFileMemory* memory = remember_dupe_file(file);
    if (!memory)
        return 0;
    std::string_view file_name = tic->full_file_name;
    if (memory->entries.contains(file_name, tic->crc))
        return 1;
    uint32_t now = static_cast<uint32_t>(time(nullptr));
    if (!append_dupe_line(file, memory, file_name, tic->crc, now)) {
        // What reached the file is unknown now: read it again next time.
        int error = errno;
        forget_dupe_file(file.real);
        errno = error;
        return 0;
    }
    memory->ends_open = false;
    memory->entries.insert(file_name, tic->crc);
    if (!file.exists)
        note_dupe_file_created(file);
    return 1;
}

void finish_dupe_files()
{
    std::string failed;
    if (close_dupe_files(&failed))
        return;
    std::string line =
        "Unable to write the dupe file " + shown_path(failed) + " (" + std::strerror(errno) + ")";
    winPrintf(" Error : %s\n", shown_text(line).c_str());
    log_print(("ERROR : " + line).c_str(), LOG_ERROR);
    note_run_failure(EXIT_TIC_KEPT, line);
}
