// Dates with English day and month names, whatever locale the process runs in.
#pragma once

#include <ctime>
#include <string>

// `when` formatted by strftime `format` under the "C" locale, so that %a and %b give English
// three-letter names ("Thu", "Dec"). Returns the text; "" for an empty format or a result of
// 256 characters or more.
std::string english_time(const std::tm& when, const char* format);
