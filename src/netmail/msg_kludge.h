// Reading the kludge lines of a message's text into its record.
#pragma once

#include <string_view>

#include "netmail/msg.h"

// Applies every kludge line of msg->lines to the record. Returns 1.
int analyze_msg_txt(Msg* msg);
// Applies one kludge: `name` without the 0x01, `text` the rest of the line from the separator.
void analyze_msg_kludge(std::string_view name, std::string_view text, Msg* msg);
