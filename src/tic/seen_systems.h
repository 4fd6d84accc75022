// Leaving out of a toss's forward the systems that the received TIC's Seenby lines name: they
// have the file already (cf.skip_seen_systems).
#pragma once

#include <vector>

#include "core/tic_file.h"
#include "tic/forward.h"

// With cf.skip_seen_systems on, removes from every area of `walk` each system whose address
// stands in a Seenby line of `tic` (compared by addr_compare, points included), logging
// "Not sending <file> to : <address> (in Seenby)" at LOG_SENDING for each. `tic` must hold the
// Seenby lines it came with only. Changes nothing with the setting off. No result.
void leave_out_seen_systems(std::vector<ForwardArea>* walk, const TicFile* tic);
