// Values written as TOML text.
#pragma once

#include <string>
#include <string_view>
#include <toml++/toml.h>

// `text` (UTF-8) as a TOML string: a literal string ('C:\FIDO') when it holds a backslash and
// nothing that needs escaping, otherwise a basic string with escapes.
std::string toml_string(std::string_view text);

// A string, integer, boolean or array of these as TOML text; arrays on one line.
std::string toml_value_text(const toml::node& value);

// The kind of a TOML value in words ("a string", "an integer", ...), for messages.
std::string toml_kind(const toml::node& value);
