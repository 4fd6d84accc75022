/*
 * Turns the outcome of reading the configuration into either a return to the caller or the end of
 * the process with a reason. load_config hands ask_use_other_version to load_config_from as the
 * callback for a file of another version, then sorts the failures by how much is known about them.
 * A known byte offset gives the most exact message, worded by database_fault.
 */
#include "driver/startup_config.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/database_load.h"
#include "dosfs/dos_file_type.h"
#include "dosfs/dos_path.h"
#include "driver/startup_databases.h"
#include "screen/keyboard.h"
#include "screen/window_output.h"
#include "system/run_result.h"

namespace {

// Ends the run with code 10: `text` on the screen after "Error : " and on standard error.
[[noreturn]] void refuse_config(const std::string& text)
{
    winPrintf("Error : %s\n", text.c_str());
    end_run(EXIT_BAD_CONFIG, text);
}

// The current directory as the sysop would type it, or "." when it cannot be told.
std::string current_directory()
{
    // The error_code overload reports a failure instead of throwing, for instance when the working
    // directory has been deleted.
    std::error_code error;
    std::filesystem::path cwd = std::filesystem::current_path(error);
    return error ? std::string(".") : shown_path(cwd.string());
}

}  // namespace

int version_key_accepted(uint16_t key)
{
    // The low byte of a DOS key code is the character: 0x1579 gives 0x79, 'y'. A function key such
    // as 0x3B00 gives 0 and so counts as no, as does Enter.
    char c = static_cast<char>(key & 0xFF);
    return c == 'y' || c == 'Y';
}

bool ask_use_other_version()
{
    winPrintf("Configuration files appear to be for wrong version.\n");
    winPrintf("Continue? (y/N) : ");
    std::fflush(stdout);  // the question shows before the wait for the key
    uint16_t key = kbd_read_key();
    winPrintf("\n\n");
    return version_key_accepted(key);
}

void require_config(const std::string& path)
{
    // Only a missing name is refused here; a directory or a device passes and is left to the load.
    if (dos_file_type(path) != DosFileType::missing)
        return;
    refuse_config(path + " not found in " + current_directory() +
                  "; run fendo in a node directory, or write its databases there with "
                  "fendocfg build");
}

int load_config(const std::string& path)
{
    // -1 means that no offset was reported, so that byte 0 still counts as a real position in the
    // test below.
    long cut_at = -1;
    int result = load_config_from(path, ask_use_other_version, &cut_at);
    if (result == CONFIG_MISSING)
        require_config(path);
    if (result == CONFIG_CUT || (result == CONFIG_UNREADABLE && cut_at >= 0)) {
        DatabaseLoad load;
        load.status = DatabaseLoad::cut;
        load.offset = cut_at;
        refuse_config(database_fault(path, load));
    }
    if (result == CONFIG_UNREADABLE) {
        winPrintf("Error reading configuration file\n");
        end_run(EXIT_BAD_CONFIG, "Error reading configuration file " + path);
    }
    if (result == CONFIG_REFUSED)
        end_run(EXIT_BAD_CONFIG, path + " is for another version of Fendo, and was not used");
    return result;
}
