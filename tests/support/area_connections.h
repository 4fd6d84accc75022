// The connected systems of the areas of an area file, as text for comparisons in tests.
#pragma once

#include <string>
#include <vector>

// One line per area of the area file `path`, in file order: "TAG: 2:280/2 2:280/5". Fails the
// test and returns nothing when the file cannot be loaded.
std::vector<std::string> area_connections(const std::string& path);
