// Flow files of a Binkley-style outbound: one line per attached file, "#" (truncate after
// sending) or "^" (delete after sending) before the path, LF at the end. The extension gives
// the flavour: ".clo" crash, ".dlo" direct, ".hlo" hold, ".flo" normal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/address.h"

// Appends the line for `path` to the flow file of `address` (a node in its zone outbound, a
// point in its boss's point directory, made when missing). The caller holds the node (free_node)
// when wait_busy is on. Returns 1, or 0 when a directory is missing (printed) or create_attach
// failed.
int ommm_att(const Address* address, const char* path, uint16_t flags);
// Appends the line for `path` to the flow file "%04x%04x" of `high` and `low` inside
// `directory` (created when missing, an existing one used in any letter case). Returns 1, or
// 0 after printing "Error : Unable to open : <file>" (or "... write ...") and logging
// "Unable to create OMMM attach".
int create_attach(uint16_t high, uint16_t low, const char* directory, const char* path,
                  uint16_t flags);
// One line of a flow file: the attached path and its flags.
struct FlowLine {
    const char* path;
    uint16_t flags;
};
// Appends the lines of `count` attaches to the flow file of `address` in one write, as
// ommm_att does for one; the flavour of the first line names the file. Returns 1 or 0 as
// ommm_att does.
int ommm_att_lines(const Address* address, const FlowLine* lines, std::size_t count);
