// A node database read as fendo reads it, for comparing nodes.
#pragma once

#include <string>
#include <vector>

#include "core/database_load.h"
#include "core/node.h"

// Reads the file `path` in the form of fendo.nod with fendo's loader into `nodes`: sorted by
// address, a second node of the same numbers left out, the text fields terminated. Returns
// what the loader found; `nodes` is empty unless it was loaded.
DatabaseLoad load_node_list(const std::string& path, std::vector<NodeFileRecord>& nodes);
