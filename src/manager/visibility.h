// Which areas a connected system may see and connect to.
#pragma once

#include "core/area.h"
#include "core/node.h"

// 1 when the node's groups hold the area's group letter, or its forward groups hold the
// area's forward group letter; else 0.
int area_open_to(const AreaRecord* area, const NodeRecord* node);
