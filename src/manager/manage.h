// Carrying out the command lines of an accepted manager request.
#pragma once

#include <cstddef>

#include "core/address.h"
#include "core/node.h"
#include "netmail/msg.h"

// The longest command word; a longer one is an unknown command shown with this many characters.
constexpr std::size_t MGR_WORD_MAX = 79;

// Runs each text line of `request` in order as a command (connect, disconnect, delete, %LIST,
// %UNLINKED, %QUERY, %RESEND, %PAUSE, %RESUME, %HELP) up to the tear line, appending the
// results to `reply`; the help message goes out once however many %HELP lines there are.
// Returns 1; 0 when the help message could not be stored or a file of %RESEND could not be
// handed to the mailer, so that the request stays for the next run.
int manage(const Msg* request, Msg* reply, const Address* sender, const Address* ours,
           NodeRecord* node);
