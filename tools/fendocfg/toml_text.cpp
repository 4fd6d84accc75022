// TOML text of single values.
#include "toml_text.h"

#include <cstdio>

namespace {

// Turns strings, integers, booleans and arrays into text that a TOML parser reads back as the same
// value. toml_value_text picks the form by the node's type, calls itself for array elements and
// leaves strings to toml_string, which chooses between the two quoting styles. toml_kind stands
// apart and only words a type for messages. No state is kept between calls.
bool needs_escape(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

std::string basic_string(std::string_view text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (needs_escape(c)) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04X", c);
                out += esc;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    return out + "\"";
}

}  // namespace

std::string toml_string(std::string_view text)
{
    // A literal string has no escapes, so a single quote inside would end it early; such text goes
    // to basic_string even when it holds backslashes.
    bool literal =
        text.find('\\') != std::string_view::npos && text.find('\'') == std::string_view::npos;
    for (unsigned char c : text)
        if (needs_escape(c))
            literal = false;
    return literal ? "'" + std::string(text) + "'" : basic_string(text);
}

std::string toml_value_text(const toml::node& value)
{
    if (auto s = value.as_string())
        return toml_string(s->get());
    if (auto i = value.as_integer())
        return std::to_string(i->get());
    if (auto b = value.as_boolean())
        return b->get() ? "true" : "false";
    // Whatever is not matched above is treated as an array, so an empty array gives "[]".
    std::string out = "[";
    if (auto a = value.as_array()) {
        for (std::size_t k = 0; k < a->size(); ++k)
            out += (k ? ", " : "") + toml_value_text(*a->get(k));
    }
    return out + "]";
}

std::string toml_kind(const toml::node& value)
{
    switch (value.type()) {
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a floating-point number";
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date-time";
    default: return "nothing";
    }
}
