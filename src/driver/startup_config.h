// Loading fendo.cfg at start-up, with the question about a file of another version.
#pragma once

#include <cstdint>
#include <string>

#include "core/config.h"

// 1 when `key` (a DOS key code) answers the version question with yes ('y' or 'Y'), else 0.
int version_key_accepted(uint16_t key);
// Asks on the screen whether a configuration file of another version is to be used and waits
// for the answer from the keyboard. Returns true for yes.
bool ask_use_other_version();
// Reads the configuration file `path` into `cf`, asking about a file of another version.
// Returns CONFIG_READ, CONFIG_MISSING or CONFIG_CUT. Ends the process with code 10 when the
// record cannot be read ("Error reading configuration file") or the other version is refused.
int load_config(const std::string& path = CONFIG_FILE);
