// The robot's answers to %LIST, %UNLINKED, %QUERY and %HELP.
#pragma once

#include "core/address.h"
#include "core/node.h"
#include "netmail/msg.h"

// Appends the areas open to `node`, marking with '*' those `sender` is connected to, or
// "  [NONE]" when no area is open to it.
void mgr_list(Msg* reply, const Address* sender, const NodeRecord* node);
// Appends the areas open to `node` that `sender` is not connected to, as mgr_list lists them,
// or "  [NONE]" when there is none.
void mgr_unlinked(Msg* reply, const Address* sender, const NodeRecord* node);
// Appends the node's settings and the areas open to it that `sender` is connected to.
void mgr_query(Msg* reply, const Address* sender, const NodeRecord* node);
// Sends the help text (cf.help_reply_file, variables from `request`) as a message "Help" of its
// own to `sender`. Returns what send_reply returns.
int mgr_help(const Msg* request, const Address* sender, const Address* ours,
             const NodeRecord* node);
