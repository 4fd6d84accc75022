// Writing a node description as TOML (fendocfg dump).
#pragma once

#include <ostream>

#include "node_description.h"

// Writes `desc` as TOML: every field of every record in stored order, the lists in their
// order, and a `raw` key wherever the stored bytes hold more than the fields carry, so that
// read_description of the text gives `desc` back byte for byte. Report definitions are
// written up to the last one that differs from the defaults.
void write_description(std::ostream& out, const NodeDescription& desc);
