// Checking and answering one manager request.
#pragma once

#include "netmail/msg.h"

// Checks the sender of `request` (known, allowed to use the robot) and the password in its
// subject, and answers: "Unknown System" or "Password Failure" from their templates, or the
// commands carried out with their "Results of Request". Returns 1 when every reply was
// stored and every file of %RESEND handed to the mailer; 0 when one was lost (reported), so
// that the request is kept for the next run.
int manage_msg(const Msg* request);
