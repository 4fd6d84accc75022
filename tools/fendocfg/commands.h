// The two commands of fendocfg.
#pragma once

#include <ostream>
#include <string>

#include "drive_map.h"

constexpr int EXIT_WRITE_FAILED = 1;  // a database file could not be written or read
constexpr int EXIT_BAD_INPUT = 2;     // the description or a database file is wrong

// build: reads the description in `toml_path` and writes fendo.cfg, fendo.are and fendo.nod
// into `dir`. Returns 0; EXIT_BAD_INPUT when the description is wrong (the fault is reported on
// stderr and nothing is written); EXIT_WRITE_FAILED when a file could not be written.
int run_build(const std::string& toml_path, const std::string& dir, const DriveMap& drives);

// dump: writes the description of the three files in `dir` to `out`. Returns 0;
// EXIT_BAD_INPUT when they cannot be described (reported on stderr, nothing written to
// `out`); EXIT_WRITE_FAILED when `out` fails.
int run_dump(const std::string& dir, const DriveMap& drives, std::ostream& out);
