// Carrying out the command lines of an accepted manager request.
#pragma once

#include <cstddef>

#include "core/address.h"
#include "core/node.h"
#include "netmail/msg.h"

// The longest command word; a longer one is an unknown command shown with this many characters.
constexpr std::size_t MGR_WORD_MAX = 79;

// Runs each text line of `request` in order as a command (connect, disconnect, delete, %LIST,
// %UNLINKED, %QUERY, %PAUSE, %RESUME, %HELP) up to the tear line, appending the results to `reply`;
// the help message goes out once however many %HELP lines there are. Returns 1, or 0 when it could
// not be stored.
int manage(const Msg* request, Msg* reply, const Address* sender, const Address* ours,
           NodeRecord* node);
