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

// Returns when `path` names something; else says on the screen and on standard error that
// fendo.cfg is not found in the current directory and how to make one, and ends the process
// with EXIT_BAD_CONFIG. Called before the run lock, so that a run outside a node directory leaves
// no fendo.lck.
void require_config(const std::string& path = CONFIG_FILE);
// Reads the configuration file `path` into `cf`, asking about a file of another version.
// Returns CONFIG_READ. Ends the process with EXIT_BAD_CONFIG when the file is missing (as
// require_config), ends inside a record (one line naming the file and the byte where that
// record begins), cannot be read ("Error reading configuration file") or is of another
// version that is refused.
int load_config(const std::string& path = CONFIG_FILE);
