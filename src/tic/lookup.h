// Looking up the sender of a TIC in the node list and its area in the area list.
#pragma once

#include "core/address.h"
#include "core/area.h"
#include "core/node.h"

// The first node of `nodes` whose address equals `address` by addr_compare, or null.
NodeRecord* find_connected_system(const Address* address);

// The first area of `areas` whose tag equals `tag` without regard to case, or null.
AreaRecord* find_area(const char* tag);
