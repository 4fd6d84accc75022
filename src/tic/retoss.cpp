#include "tic/retoss.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/config.h"
#include "core/file_name_rule.h"
#include "dosfs/dos_entries.h"
#include "dosfs/dos_file_type.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_path.h"
#include "dosfs/find.h"
#include "log/log.h"
#include "screen/window_output.h"
#include "system/shown_text.h"
#include "tic/tic_read.h"
#include "tic/write_failure.h"

namespace {

constexpr const char* BAD_TIC_PATTERN = "*.bad";
constexpr std::size_t BAD_EXTENSION_SIZE = 4;  // ".BAD", in any letter case

// Shows and logs what became of a .BAD TIC.
void tell(const std::string& text)
{
    winPrintf("    %s\n", shown_text(text).c_str());
    log_print(text.c_str(), LOG_ALWAYS);
}

// The name of the file that the TIC at `path` announces, "" when it names none. False when
// the TIC cannot be read (reported).
bool announced_file(const std::string& path, std::string* name)
{
    const int fd = dos_open_fd(path, O_RDONLY);
    if (fd < 0) {
        toss_write_failed("Unable to open " + shown_path(path), errno);
        return false;
    }
    TicFile* tic = read_tic(fd, TicSource::regular_file);
    close(fd);
    *name = tic->full_file_name;
    free_tic(tic);
    return true;
}

// True when the file `name` is in the inbound as the toss takes it.
bool in_inbound(const std::string& name)
{
    return is_plain_file_name(name) && dos_is_plain_file(path_joined(cf.inbound_dir, name));
}

// Gives the .BAD TIC `bad` of the inbound its TIC name back when its file is there. True
// when it was renamed.
bool retoss_one(const std::string& bad)
{
    const std::string bad_path = path_joined(cf.inbound_dir, bad);
    std::string file;
    if (!announced_file(bad_path, &file))
        return false;
    if (!in_inbound(file)) {
        tell(bad +
             " stays: " + (file.empty() ? "it names no file" : file + " is not in the inbound"));
        return false;
    }
    const std::string tic = bad.substr(0, bad.size() - BAD_EXTENSION_SIZE) + ".TIC";
    const std::string tic_path = path_joined(cf.inbound_dir, tic);
    if (dos_rename_new(bad_path, tic_path) != 0) {
        if (errno == EEXIST)
            tell(bad + " stays: " + tic + " is in the inbound");
        else
            toss_write_failed("Unable to rename " + shown_path(bad_path) + " to " + tic, errno);
        return false;
    }
    tell("Retossing " + bad + " as " + tic);
    return true;
}

}  // namespace

int retoss_bad_tics()
{
    int renamed = 0;
    for (const std::string& bad : find_file_names(cf.inbound_dir, BAD_TIC_PATTERN))
        renamed += retoss_one(bad);
    return renamed;
}
