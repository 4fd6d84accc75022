// Reading fendo.nod, the connected systems.
#pragma once

#include <string>

#include "core/database_load.h"
#include "core/node.h"

constexpr const char* NODE_FILE = "fendo.nod";

// Reads fendo.nod into `*head`: the sorted list, null when the file is missing or empty. Of
// two records with the same numbers (in any domain) the first one stays. Records in any order
// load in n log n while every address is addr_enum_exact. The file is used whole or not at all:
// when it is not a regular file, cannot be read or is not a whole number of records, `*head` is
// null. Returns what was found (see database_load.h).
DatabaseLoad load_nodes(NodeRecord** head);
// load_nodes with the file at `path`.
DatabaseLoad load_nodes_from(const std::string& path, NodeRecord** head);
