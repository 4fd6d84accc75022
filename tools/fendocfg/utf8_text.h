// Stored bytes shown as text of a node description, which must be UTF-8.
#pragma once

#include <string>
#include <string_view>

// `bytes` with every byte that is not part of a well-formed UTF-8 sequence replaced by '?'
// (same length, so each replaced byte keeps its position).
std::string valid_utf8(std::string_view bytes);
