// What fendo changed in fendo.are since the last build, carried into the areas of a new build.
#pragma once

#include <string>
#include <vector>

#include "node_description.h"

// Compares fendo.are in `dir` ("" = the current directory) with the record of the last build
// there and puts fendo's changes into the areas of `desc` (see area_merge.h); each change
// kept is named on standard output, with a word on `fendocfg dump`. Returns 0 when the build
// may write `desc`; EXIT_REFUSED, with each change that would be lost and how to keep it named
// on stderr, when it may not: a change that conflicts with the description, a fendo.are that
// cannot be read whole, or a fendo.are that differs from the description when there is no
// (usable) record of the last build. A missing fendo.are has nothing to keep. The lines name
// the description by its file name `source`.
int carry_fendo_changes(const std::string& dir, NodeDescription& desc, const std::string& source);
