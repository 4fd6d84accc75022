/*
 * Loads the configuration and turns the unusable outcomes into an exit, so that callers go on only
 * with a result they can work with. load_config hands ask_use_other_version to the loader as a
 * callback.
 */
#include "driver/startup_config.h"

#include <cstdio>
#include <cstdlib>

#include "screen/keyboard.h"
#include "screen/window_output.h"

namespace {

constexpr int EXIT_BAD_CONFIG = 10;

}  // namespace

int version_key_accepted(uint16_t key)
{
    // The low byte of a DOS key code is the character, the high byte the scan code: 0x1559 gives
    // 'Y'. Enter (0x1C0D) counts as no.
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

int load_config(const std::string& path)
{
    int result = load_config_from(path, ask_use_other_version);
    if (result == CONFIG_UNREADABLE)
        winPrintf("Error reading configuration file\n");
    if (result == CONFIG_UNREADABLE || result == CONFIG_REFUSED)
        std::exit(EXIT_BAD_CONFIG);
    return result;
}
