// Reading a node description from its TOML file.
#pragma once

#include <string>

#include "drive_map.h"
#include "node_description.h"

// Reads the node description in the TOML file `path`: every record starts from the program's
// defaults, takes the keys given, then its `raw` byte runs; every path is rewritten by
// `drives`. Returns the description; throws InputError naming the file, line and key of the
// first fault (syntax, unknown key, wrong type, value out of range or too long, bad address,
// duplicate AKA, tag, node or connected system, more than ten reports, aka_index outside the
// AKA list).
NodeDescription read_description(const std::string& path, const DriveMap& drives);
