// Replies from template files.
#pragma once

#include "netmail/msg.h"

// Appends the lines of the template file `path` with its %-variables filled from `request`.
// Returns 1, or 0 with err 5 and a console message when the file cannot be opened or is no
// regular file (a directory, FIFO or device is never read).
int file2msg(Msg* msg, const Msg* request, const char* path);
