// An area database read as fendo reads it, for comparing areas.
#pragma once

#include <string>
#include <vector>

#include "core/database_load.h"
#include "node_description.h"

// Reads the file `path` in the form of fendo.are with fendo's loader into `areas`: sorted by
// tag, a second area of a tag and a second system of the same numbers left out, the text
// fields terminated. Returns what the loader found; `areas` is empty unless it was loaded.
DatabaseLoad load_area_list(const std::string& path, std::vector<AreaDescription>& areas);
