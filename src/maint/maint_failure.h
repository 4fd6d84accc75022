// A file that maintenance could not change.
#pragma once

#include <string>

// Shows "Error : Unable to <what> <path>: <reason of errno>" on a line of its own and makes the
// run end with EXIT_MAINT_KEPT; the file stays as it was.
void report_kept(const char* what, const std::string& path);
