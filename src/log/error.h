// Error codes of the toss and the report of the current one.
#pragma once

#include <cstddef>
#include <cstdint>

enum ErrorCode : int16_t {
    ERR_NONE = 0,
    ERR_SECURITY = 1,        // "Security failure"
    ERR_AREA_NOT_FOUND = 2,  // "Area not found"
    ERR_NO_FILE = 3,         // "File %s does not exist" (alt_errstr holds the name)
    ERR_MOVE = 4,            // "File move failed"
    ERR_OPEN = 5,            // "Unable to open file"
    ERR_MEMORY = 6,          // "Out of memory"
    ERR_READ = 7,            // "Error reading file"
    ERR_FORMAT = 8,          // "Bad message format"
    ERR_CRC = 9,             // "CRC failure on inbound file"
    ERR_DUPE = 10,           // "File is a dupe"
};

// The longest message that Error shows and logs (with its argument); longer ones are cut.
constexpr std::size_t ERROR_MESSAGE_MAX = 71;

extern int16_t err;                   // the latest failure's code, 0 = none; never reset by Error
extern char alt_errstr[80];           // extra text for the message, "" = none
extern char err_cause[80];            // which check failed, shown after the message; "" = none
extern const char* const errstr[11];  // the message of each code; only code 3 takes alt_errstr

// Shows "ERROR : <message>" for `err` (with alt_errstr for code 3, and " (<err_cause>)" after it
// when a cause is set) in the current window, logs it at level -2 and empties alt_errstr and
// err_cause. Does nothing when `err` is 0; never ends the run.
void Error();
