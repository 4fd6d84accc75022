// Reporting the error code of a failed step on the screen and in the log.
#include "log/error.h"

#include <string>
#include <string_view>

#include "log/log.h"
#include "screen/window_output.h"
#include "system/fixed_field.h"
#include "system/shown_text.h"

int16_t err = ERR_NONE;
char alt_errstr[80] = "";
char err_cause[80] = "";

const char* const errstr[11] = {
    "No error",           "Security failure",
    "Area not found",     "File %s does not exist",
    "File move failed",   "Unable to open file",
    "Out of memory",      "Error reading file",
    "Bad message format", "CRC failure on inbound file",
    "File is a dupe",
};

namespace {

constexpr int ERROR_CODES = sizeof errstr / sizeof errstr[0];

// The message of `code`: its text with `extra` (which may be empty) in place of the placeholder
// when the text has one, else the text as it is; then `cause` in parentheses when there is
// one; cut to ERROR_MESSAGE_MAX.
std::string error_message(int code, std::string_view extra, std::string_view cause)
{
    if (code < 0 || code >= ERROR_CODES)
        return "Unknown error " + std::to_string(code);
    std::string message = errstr[code];
    std::size_t placeholder = message.find("%s");
    if (placeholder != std::string::npos)
        message.replace(placeholder, 2, extra);
    if (!cause.empty())
        message.append(" (").append(cause).append(")");
    if (message.size() > ERROR_MESSAGE_MAX)
        message.resize(ERROR_MESSAGE_MAX);
    return message;
}

}  // namespace

void Error()
{
    if (err == ERR_NONE)
        return;
    std::string message = error_message(err, field_text(alt_errstr), field_text(err_cause));

    winPrintf("\n");
    winPrintf("\n  ERROR : ");
    winPrintf("%s\n\n", shown_text(message).c_str());
    alt_errstr[0] = '\0';
    err_cause[0] = '\0';

    log_print(("ERROR : " + message).c_str(), LOG_ERROR);
}
