// The area-manager robot FenMan: the scan of the netmail directory for its requests.
#pragma once

// Answers every unread request to "FenMan" or "raid" at one of our addresses in the netmail
// directory, then removes the answered ones (see finish_requests). A message that cannot be
// opened or read ends the scan.
void fen_mgr();
