// Counts in words, as the screen and the log give them.
#pragma once

#include <string>
#include <string_view>

// `count` and the word for one, or the word for more (`one` with an "s" when `many` is not
// given): "1 file", "2 files", "0 files", "3 entries".
std::string counted(long long count, std::string_view one, std::string_view many = {});
