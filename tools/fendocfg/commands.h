// The two commands of fendocfg.
#pragma once

#include <ostream>
#include <string>

#include "drive_map.h"

constexpr int EXIT_WRITE_FAILED = 1;  // a database file could not be written or read
constexpr int EXIT_BAD_INPUT = 2;     // the description or a database file is wrong
constexpr int EXIT_REFUSED = 3;       // build: it would lose a change that fendo made
constexpr int EXIT_LOCKED = 4;        // build: fendo's run lock could not be taken

// build: reads the description in `toml_path`, takes fendo's run lock in `dir` and writes
// fendo.cfg, fendo.are and fendo.nod there, keeping what fendo changed in fendo.are since the
// last build (see fendo_changes.h) unless `overwrite`. Returns 0; EXIT_BAD_INPUT when the
// description is wrong; EXIT_REFUSED when it would lose a change of fendo; EXIT_LOCKED when the
// lock could not be taken (each reported on stderr, and nothing written); EXIT_WRITE_FAILED
// when a file could not be written.
int run_build(const std::string& toml_path, const std::string& dir, const DriveMap& drives,
              bool overwrite);

// dump: writes the description of the three files in `dir` to `out`. Returns 0;
// EXIT_BAD_INPUT when they cannot be described (reported on stderr, nothing written to
// `out`); EXIT_WRITE_FAILED when `out` fails.
int run_dump(const std::string& dir, const DriveMap& drives, std::ostream& out);
