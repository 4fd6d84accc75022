// What fendo changed in fendo.are and fendo.nod since the last build, carried into a new
// build.
#pragma once

#include <string>
#include <vector>

#include "node_description.h"

// Compares fendo.are and fendo.nod in `dir` ("" = the current directory) with the records of
// the last build there and puts fendo's changes into the areas (see area_merge.h) and the
// nodes' paused flags (see pause_merge.h) of `desc`; each change kept is named on standard
// output, with a word on `fendocfg dump`. Returns 0 when the build may write `desc`;
// EXIT_REFUSED, with each change that would be lost and how to keep it named on stderr, when
// it may not: a change that conflicts with the description, a fendo.are or fendo.nod that
// cannot be read whole, or one that differs from the description (for fendo.nod: in a paused
// flag) when there is no (usable) record of the last build. A missing file has nothing to
// keep. The lines name the description by its file name `source`.
int carry_fendo_changes(const std::string& dir, NodeDescription& desc, const std::string& source);
