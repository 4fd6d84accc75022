// The paused flags of a build that keeps what fendo's FenMan changed in fendo.nod (%PAUSE and
// %RESUME) since the last build.
//
// Three versions of the nodes meet, as for the areas (area_merge.h): `built`, the nodes of the
// description at the last build (its record); `current`, fendo.nod as fendo left it;
// `described`, the nodes of the description now. A node is matched by its numbers (addr_enum,
// as fendo's list holds one node of the same numbers). A node that fendo paused or resumed
// since the last build (paused in `current` and not in `built`, or the other way round) keeps
// fendo's flag while the description leaves its flag as it was; when the description changed
// it too, both changed it the same way, since a node is paused or not.
#pragma once

#include <string>
#include <vector>

#include "core/node.h"

// Puts fendo's flags into `described` as above and returns each one kept: "node ADDRESS:
// files paused" or "node ADDRESS: files sent again".
std::vector<std::string> merge_pauses(const std::vector<NodeFileRecord>& built,
                                      const std::vector<NodeFileRecord>& current,
                                      std::vector<NodeFileRecord>& described);

// Without a record of the last build: each node whose files `current` and `described` do not
// pause alike, "node ADDRESS: its files are paused in fendo.nod only" (or "in SOURCE only",
// the description's file `source`); empty when they agree.
std::vector<std::string> pause_differences(const std::vector<NodeFileRecord>& current,
                                           const std::vector<NodeFileRecord>& described,
                                           const std::string& source);
