// Writing the three database files of a node directory (fendocfg build).
#pragma once

#include <string>
#include <vector>

#include "node_description.h"

// Writes fendo.cfg, fendo.nod and fendo.are of `desc` into `dir` ("" = the current
// directory), each list in the order of `desc`, and the records of the build (fendocfg.are and
// fendocfg.nod) with the areas and nodes of `described`, the description as read. All five are
// prepared as temporary files and renamed over the old ones, in this order, only when all were
// written completely. Returns 1; 0 when a file could not be written (reported on stderr; the
// old files then stay as they were). A file that is a symbolic link replaces the file it names;
// each keeps the owner, group and mode of the file it replaces, fendo.nod and fendocfg.nod
// (they hold passwords) no more than 0640, and 0640 when new.
int write_databases(const std::string& dir, const NodeDescription& desc,
                    const NodeDescription& described);
// write_databases with `desc` as the description.
int write_databases(const std::string& dir, const NodeDescription& desc);
// Deletes the temporary files that a build or a run of fendo killed while writing left beside
// the five files. Only with fendo's run lock held: a run writes such a file of fendo.are or
// fendo.nod.
void remove_build_leftovers(const std::string& dir);
