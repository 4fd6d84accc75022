// Where the flow files and busy flags of a system lie in a Binkley-style outbound: the
// outbound of its zone and domain (from cf.domains), and the point directory of its boss.
// Names that Fendo builds are lower case; existing ones are found in any case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/address.h"
#include "core/config.h"

// Room for an outbound path: directory, zone ending, point directory and file name.
constexpr std::size_t OUTBOUND_PATH_MAX = 256;

// The directory of a system's flow files and the two numbers of their base name
// "%04x%04x": net and node for a node, 0 and the point for a point.
struct NodeFiles {
    char dir[OUTBOUND_PATH_MAX];
    uint16_t high;
    uint16_t low;
};

// The ending of a zone's outbound directory: "." and the zone as three (or more) hex digits.
std::string zone_ending(int16_t zone);
// Writes the zone outbound "<outbound><zone_ending>" of `domain` for `zone` into `out`.
void zone_outbound(char (&out)[OUTBOUND_PATH_MAX], const DomainRecord& domain, int16_t zone);
// Writes into `out` the outbound for the address's zone and domain: the first record's
// outbound for its zone, else "<outbound>.<zone as %03x>" of a record. With a domain: 1 when
// the record of that name (case-sensitive, after the first) has that directory, else 0. Without
// a domain: 1, the first record whose zone outbound exists, else the last record's candidate.
// cf.domains must not be empty.
int find_out_direct(const Address* address, char (&out)[OUTBOUND_PATH_MAX]);
// Replaces the outbound in `dir` by the point directory "%04x%04x.pnt" (net, node) of the
// address's boss inside it. Returns 1, or 0 with `dir` unchanged when that directory is missing.
int find_point_direct(const Address* address, char (&dir)[OUTBOUND_PATH_MAX]);
// Creates the point directory "%04x%04x.pnt" (lower case) of the address's boss inside the
// outbound `dir`, which must exist, and replaces `dir` by it. Returns 1, also when it exists
// already; 0 with errno and `dir` unchanged when it cannot be made.
int make_point_direct(const Address* address, char (&dir)[OUTBOUND_PATH_MAX]);
// Fills `files` for `address` with find_out_direct and, for a point, find_point_direct; a
// point directory that is missing in an existing outbound is created (make_point_direct).
// Returns 1, or 0 after printing "Couldn't open attach directory!" when the outbound is not
// found, or "Couldn't open point directory" when the point directory is neither there nor
// made.
int find_node_files(const Address* address, NodeFiles* files);
// Writes into `dest` the file "%04x%04x" of `high` and `low` with extension `ext` (".flo",
// ".bsy", ...) inside `dir`; returns `dest`.
char* node_file_path(char (&dest)[OUTBOUND_PATH_MAX], const char* dir, uint16_t high, uint16_t low,
                     const char* ext);
