// The records that the program's own constructors make, which a description starts from.
#pragma once

#include "core/area.h"
#include "core/config.h"
#include "core/node.h"

// The record of config_defaults (the configuration used when fendo.cfg is missing).
ConfigRecord default_config();
// The record of new_area, with list template and list name taken from `config` (which becomes
// the record of `cf`). Throws std::bad_alloc when memory is exhausted.
AreaFileRecord default_area(const ConfigRecord& config);
// The record of create_node, with the flavour taken from `config` (which becomes the record
// of `cf`). Throws std::bad_alloc when memory is exhausted.
NodeFileRecord default_node(const ConfigRecord& config);
// A domain record of zero bytes.
DomainFileRecord default_domain();
