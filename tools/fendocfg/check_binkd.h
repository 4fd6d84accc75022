// Whether binkd finds the flow files where Fendo writes them, domain by domain.
#pragma once

#include <string>
#include <vector>

// binkd's `domain NAME PATH DEFAULT-ZONE` serves the default zone from PATH itself and every
// other zone from PATH.<zone as %03x>; it has one such line per domain. For each domain record
// of a flow-file outbound whose name is in lower case, reads the domain's first record as the
// line "domain NAME OUTBOUND ZONE" (the line of the first record of all fits it) and adds a
// warning when binkd would then look for the record's zone elsewhere than Fendo writes it,
// with the line that fits.
void check_binkd_domains(std::vector<std::string>& warnings);
