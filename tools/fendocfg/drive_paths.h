// --drive applied to the paths of databases read from disk (fendocfg dump).
#pragma once

#include <string>

#include "drive_map.h"
#include "node_description.h"

// Rewrites every path field of `desc` whose drive `drives` maps (configuration, reports,
// domains, areas); a rewritten field is filled anew, so the bytes behind the old text go.
// `dir` is the directory the files came from, for messages. Throws InputError when a
// rewritten path is longer than its field.
void rewrite_drive_paths(NodeDescription& desc, const DriveMap& drives, const std::string& dir);
