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
// Writes the paused flag of every node of the list that was read from fendo.nod back into the
// record it was read from, through a temporary file renamed over it (see ReplacementFile):
// every other byte of the file stays as it is. Returns 1; 0 with errno when the file could not
// be read or written (the old file then stays as it was), EINVAL when it no longer holds a
// record where a node was read.
int write_node_pauses(const NodeRecord* head);
// write_node_pauses with the file at `path`.
int write_node_pauses_to(const NodeRecord* head, const std::string& path);
