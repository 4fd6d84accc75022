// The area-manager robot FenMan: the scan of the netmail directory for its requests.
#pragma once

// Answers every unread request to "FenMan" or "raid" at one of our addresses in the netmail
// directory, in the order of the message numbers, then removes the answered ones (see
// finish_requests). A message from one of our addresses or written by Fendo (its PID kludge)
// is left alone. A message that cannot be opened or is cut inside its header is named, skipped
// and ends the run with EXIT_REQUEST_KEPT. No request is taken while fendo.mgr holds replies of
// an earlier run that could not be stored.
void fen_mgr();
