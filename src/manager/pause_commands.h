// The robot's %PAUSE and %RESUME: a system stops its files while it is away and starts them
// again, keeping its connections.
#pragma once

#include "core/node.h"
#include "netmail/msg.h"

// Sets (`paused`) or clears the node's paused flag and notes the node for fendo.nod when that
// changed it; the result "Your files are paused" or "Your files are sent again" is shown,
// logged and appended to the reply (see add_result).
void mgr_set_paused(Msg* reply, NodeRecord* node, bool paused);
