// Dates with English day and month names, whatever locale the process runs in.
#pragma once

#include <ctime>
#include <string>

// `when` formatted by strftime-style `format` under the classic "C" locale, so that %a and %b
// give English three-letter names ("Thu", "Dec"). Returns the text ("" for an empty format).
std::string english_time(const std::tm& when, const char* format);
