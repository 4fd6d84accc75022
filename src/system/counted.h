// Counts in words, as the screen and the log give them.
#pragma once

#include <string>

// `count` and the word for one, or for more with an "s" ("1 file", "2 files", "0 files").
std::string counted(long long count, const char* one);
