// Choosing our AKA towards another system.
#pragma once

#include "core/address.h"

// The AKA to use as our origin towards `address` (zone and domain decide, else the main
// address); null only when the AKA list is empty. The buffer is shared with best_fit_net.
Address* best_fit_addr(const Address* address);
// The first AKA whose net equals `net` (zone not considered), or null.
Address* best_fit_net(int net);
