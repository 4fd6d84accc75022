// Reading the three database files of a node directory (fendocfg dump).
#pragma once

#include <string>

#include "node_description.h"

// Reads fendo.cfg, fendo.are and fendo.nod in `dir` ("" = the current directory), each list
// in file order, keeping exactly what the program keeps: a missing file gives the default
// configuration or no areas or nodes; a record cut by the end of its file, bytes behind the
// lists of fendo.cfg, a second area with the same tag, a second node with the same numbers and
// a system listed twice in a connected list are left out. Each of these is noted on stderr.
// Returns the description; throws InputError when fendo.cfg is shorter than its record, a file
// cannot be read, or none of the three files exists.
NodeDescription read_databases(const std::string& dir);
