// Writing a TIC record as a TIC file.
#pragma once

#include <cstdio>
#include <string>

#include "core/tic_file.h"
#include "tic/tic_name.h"

// Writes the lines of `tic` to `stream`, each followed by a newline: From, Pw and Area lines
// from the record's fields, point Seenby lines only when `keep_point_seenbys` is set, every
// other line as stored. Returns 1, or 0 when a write failed.
int write_tic_lines(FILE* stream, const TicFile* tic, int keep_point_seenbys);
// Creates a new unique TIC file from create_tic_name (its name stored in `path`, 128 bytes)
// and returns it open as a text stream for writing; each name tried is first told to `note`,
// when given. Null when `note` refused a name (nothing created). Ends the run with code 1
// when no file can be created. The path on disk it was created under goes to `real`, when given.
FILE* new_tic_file(char* path, const TicNameNote& note = nullptr, std::string* real = nullptr);
// Writes the lines of `tic` to `stream` (see write_tic_lines) and closes it. Returns 0 on
// success, non-zero with errno when writing or closing failed.
int finish_tic_file(FILE* stream, const TicFile* tic, int keep_point_seenbys);
// Writes the TIC in text mode under a new unique name from create_tic_name (stored in `path`,
// 128 bytes). Returns 0 on success, non-zero when writing or closing failed. Ends the run with
// code 1 when no file can be created.
int write_tic(TicFile* tic, char* path, int keep_point_seenbys);
