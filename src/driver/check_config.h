// Start-up checks of the loaded configuration.
#pragma once

// Returns when `path` names a directory (a drive root such as "C:\" always does). Otherwise
// prints "Error opening directory" with the path and ends the process with code 1.
void check_dir(const char* path);
// Checks the configured directories, the AKA list and, for flow-file outbound, the domain
// outbounds; applies NOCRC and NODUP to `cf`. Ends the process with code 1 on the first failure.
void check_config();
