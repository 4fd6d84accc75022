// The three database files of a node directory, and the records that fendocfg keeps beside them.
#pragma once

#include <string>

// The areas of the description at the last build, in the form of fendo.are: what fendo changed
// since is told by comparing fendo.are with it.
constexpr const char* BUILD_RECORD_FILE = "fendocfg.are";
// The nodes of the description at the last build, in the form of fendo.nod: the pauses that
// fendo set since are told by comparing fendo.nod with it.
constexpr const char* BUILD_NODE_RECORD_FILE = "fendocfg.nod";

// The path of the database file `name` in `dir`; `name` alone when `dir` is empty (the
// current directory).
std::string database_path(const std::string& dir, const char* name);
