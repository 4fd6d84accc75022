// The robot's answers: reply messages and the result lines they carry.
#pragma once

#include <string>

#include "core/address.h"
#include "netmail/msg.h"

// The name the robot signs its replies with.
constexpr const char* ROBOT_NAME = "FenMan";

// A reply from `ours` to `sender`, addressed to the request's from_name, signed "FenMan",
// with `subject` and the attribute of the flavour letter (Kill/Sent added when
// cf.mgr_kill_replies is on). Returns it, or null with err 6.
Msg* create_reply(const Msg* request, const Address* sender, const Address* ours, char flavour,
                  const char* subject);
// Shows `text` on the console, logs it at `level` and appends it with a CR to `reply`.
void add_result(Msg* reply, const std::string& text, int level);
// add_result of "Area <tag> : <outcome>", the tag padded with blanks to 8 characters (a
// longer one is kept whole up to 100 characters).
void add_area_result(Msg* reply, const char* tag, const char* outcome, int level);
// Stores `reply` (null is allowed: it could not be made) in the netmail directory and
// releases it. Returns 1 when it and every part a split stored are written; 0 when some part
// was lost, which is logged and shown.
int send_reply(Msg* reply);
