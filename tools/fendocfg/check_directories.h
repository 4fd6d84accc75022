// The directories of a node that fendo writes into: the configuration's, the areas' and the
// outbounds of the domain records.
#pragma once

#include <string>
#include <vector>

#include "core/area.h"

// Adds a warning for each directory of `cf` that fendo needs and cannot use, and for a log
// file it cannot write; also for a configuration fendo refuses to start with (no address, flow
// files without a domain record).
void check_config_directories(std::vector<std::string>& warnings);
// With flow-file outbound, adds a warning for each zone outbound of the domain records (the
// first record's outbound as stored, a later one's "<outbound>.<zone>") that cannot be used,
// and for each later record whose name has capitals, which no address's domain matches.
void check_domain_outbounds(std::vector<std::string>& warnings);
// Adds a warning for each area (other than pass-through ones, whose files go to holding_dir)
// without a usable directory, and for each area whose directory an earlier area has already.
void check_area_directories(const AreaRecord* areas, std::vector<std::string>& warnings);
