// A node in memory as fendocfg reads and writes it: the stored records of fendo.cfg, fendo.are
// and fendo.nod, each list in the order of its file.
#pragma once

#include <vector>

#include "core/address.h"
#include "core/area.h"
#include "core/config.h"
#include "core/node.h"

struct AreaDescription {
    AreaFileRecord record;
    std::vector<Address> connected;  // in file order
};

struct NodeDescription {
    ConfigRecord config;                    // with the ten report definitions
    std::vector<Address> akas;              // the first is the main address
    std::vector<DomainFileRecord> domains;  // the first is the primary outbound
    std::vector<AreaDescription> areas;
    std::vector<NodeFileRecord> nodes;
};
