// check: whether fendo can run on the node's three files as they are, and what to change.
#pragma once

#include <string>

constexpr int CHECK_CLEAN = 0;       // nothing to change
constexpr int CHECK_WARNED = 1;      // warnings were printed
constexpr int CHECK_UNREADABLE = 2;  // the files cannot be read

// Loads fendo.cfg, fendo.are and fendo.nod of `dir` ("" for the current directory) as fendo
// does and looks at what fendo would use. Prints one line "warning: ..." on standard output
// for each fault, with what to change, and returns CHECK_WARNED; prints "fendocfg check: no
// problems found" and returns CHECK_CLEAN when there is none; prints why on standard error
// ("fendocfg check: ...") and returns CHECK_UNREADABLE when the files cannot be read. Paths in
// the files are taken relative to `dir`, as fendo run there takes them.
int run_check(const std::string& dir);
