// The point directories of a flow-file outbound that the points connected to areas need.
#pragma once

#include <string>
#include <vector>

#include "core/area.h"

// With flow-file outbound, adds a warning for each point listed as connected to an area whose
// zone outbound exists but whose point directory ("%04x%04x.pnt" of its boss) does not: fendo
// creates it with the first file it sends there, and a mailer finds nothing to send before.
void check_point_directories(const AreaRecord* areas, std::vector<std::string>& warnings);
