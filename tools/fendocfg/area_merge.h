// The areas of a build that keeps what fendo changed in fendo.are since the last build.
//
// Three versions of the areas meet: `built`, the areas of the description at the last build
// (its record); `current`, fendo.are as fendo left it; `described`, the areas of the
// description now. An area is matched by its tag, a connected system by its numbers (as
// fendo's sorted lists hold one system of the same numbers). What fendo changed since the last
// build (current against built) is kept together with what the description changed (described
// against built), system by system:
// - a system that fendo connected or disconnected stays so, whatever the description changed
//   in the same area; the settings (every field but the connected list) are the description's;
// - an area that fendo created is added behind the described ones; one that the description
//   adds as well takes the description's settings and the systems of both;
// - an area that fendo deleted stays deleted while the description leaves it as it was.
// An area that one side deleted while the other changed it, or whose settings both changed
// differently, cannot be kept both ways: that is a conflict.
#pragma once

#include <string>
#include <vector>

#include "node_description.h"

struct AreaMerge {
    std::vector<AreaDescription> areas;  // what to write: described order, then fendo's new ones
    std::vector<std::string> kept;       // each change of fendo carried over: "area TAG: ..."
    std::vector<std::string> conflicts;  // each change that cannot be carried: "area TAG: ..."
};

// The areas to write, as described above; the lines name the description's file `source`.
AreaMerge merge_areas(const std::vector<AreaDescription>& built,
                      const std::vector<AreaDescription>& current,
                      const std::vector<AreaDescription>& described, const std::string& source);

// Without a record of the last build: each way in which `current` and `described` differ,
// "area TAG: ..." (areas on one side only, settings, systems connected on one side only);
// empty when they hold the same areas. The lines name the description's file `source`.
std::vector<std::string> area_differences(const std::vector<AreaDescription>& current,
                                          const std::vector<AreaDescription>& described,
                                          const std::string& source);
