// Shared fixtures of the fendocfg tests: node descriptions and the files built from them.
#pragma once

#include <string>
#include <vector>

#include "support/run.h"
#include "support/temp_dir.h"

// examples/node.toml of the source tree.
std::string example_toml();

// A node description that sets every key of every record, none to its default.
extern const char* const FULL_NODE_TOML;

// The bytes of fendo.cfg, fendo.are and fendo.nod in a directory ("" for a missing file).
struct DatabaseFiles {
    std::string cfg, are, nod;
    bool operator==(const DatabaseFiles&) const = default;
};
DatabaseFiles read_databases_in(const std::string& dir);
void write_databases_in(const std::string& dir, const DatabaseFiles& files);

// Writes `toml` to DIR/node.toml and runs `fendocfg build node.toml` in DIR with `extra`
// arguments.
RunResult build_node(const std::string& dir, const std::string& toml,
                     const std::vector<std::string>& extra = {});

// Runs `fendocfg dump -C DIR` with `extra` arguments (in another directory, so that -C counts).
RunResult dump_node(const std::string& dir, const std::vector<std::string>& extra = {});

// Dumps the databases in `dir`, builds the dump in a fresh directory and returns what it
// wrote; the test fails when dump or build fail.
DatabaseFiles rebuild_from_dump(const std::string& dir);
