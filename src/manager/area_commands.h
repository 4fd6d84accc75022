// The robot's area commands: connect, disconnect and delete. Each result is shown, logged and
// appended to the reply (see add_result); the tag is shown as given, padded to 8 characters.
#pragma once

#include "core/address.h"
#include "core/node.h"
#include "netmail/msg.h"

// Connects `sender` to the area `tag` when the area is open to `node` (sorted into its
// connected list; sets areas_changed).
void mgr_add_area(const char* tag, Msg* reply, const Address* sender, const NodeRecord* node);
// Disconnects `sender` from the area `tag` (sets areas_changed when it was connected).
void msg_rem_area(const char* tag, Msg* reply, const Address* sender);
// Deletes the area `tag` from the area list when `node` may delete areas (releases it, moves
// `areas` when it was the first, sets areas_changed). No directory or file is touched.
void mgr_del_area(const char* tag, Msg* reply, const NodeRecord* node);
