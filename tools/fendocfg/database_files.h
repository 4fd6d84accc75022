// The three database files of a node directory.
#pragma once

#include <string>

// The path of the database file `name` in `dir`; `name` alone when `dir` is empty (the
// current directory).
std::string database_path(const std::string& dir, const char* name);
