// The two systems of a manager request: who sent it and which of our addresses it went to.
#pragma once

#include "core/address.h"
#include "netmail/msg.h"

// The sender of `request`: its origin numbers and the domain of its MSGID line (lower case).
Address request_sender(const Msg* request);
// Our address that `request` was sent to: its destination numbers and the same domain.
Address request_ours(const Msg* request);
