// Composing the message of a fault in the input.
#include "input_error.h"

namespace {

std::string message(const Where& where, const std::string& text)
{
    std::string m = where.file;
    if (where.line > 0)
        m += ":" + std::to_string(where.line);
    m += ": ";
    if (!where.key.empty())
        m += where.key + ": ";
    return m + text;
}

}  // namespace

InputError::InputError(const Where& where, const std::string& text)
    : std::runtime_error(message(where, text))
{
}
