// Reading fendo.nod, the connected systems.
#pragma once

#include <string>

#include "core/node.h"

constexpr const char* NODE_FILE = "fendo.nod";

// Reads fendo.nod; returns the head of the sorted list, or null when missing or empty. Of two
// records with the same numbers (in any domain) the first one stays; a cut last record is
// dropped. Records that come in address order are appended in constant time each.
NodeRecord* load_nodes();
// load_nodes with the file at `path`.
NodeRecord* load_nodes_from(const std::string& path);
