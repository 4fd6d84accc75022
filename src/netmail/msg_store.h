// Storing messages as *.MSG files in the netmail directory.
//
// A message appears under its number only when it is complete: it is written under a name that
// no tosser takes ("fendo-msg.~XXXXXX"), synced, and then linked to a free number, which never
// replaces a file. Stored messages are readable by their owner and group only (0640 less the
// umask). Numbers run from 2 to 32767; once 32767 is taken, the free numbers below it are used
// from the lowest on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netmail/msg.h"

// How Fendo's own messages are known when they come back: the tear line of every stored message
// but a file attach starts with FENDO_TEAR_LINE (then the version), and a report sent as
// netmail carries a PID kludge line that starts with FENDO_PID.
constexpr const char* FENDO_TEAR_LINE = "--- Fendo V";
constexpr const char* FENDO_PID = "\001PID: Fendo ";

// Writes `msg` as a stored message to the file `path` (replacing it). Returns 1, or 0 when the
// file cannot be created (err 5) or written.
int msg_out(const Msg* msg, const char* path);
// The bytes of `msg` as a stored message file: header, text, tear line unless it is a file
// attach, NUL.
std::string msg_bytes(const Msg* msg);
// Stores `msg` in the netmail directory under the next free number, or, while messages are held
// (see hold_msgs), adds its bytes to the held ones. Returns 1, or 0 (err 5, the reason in
// msg_store_failure) when it cannot be stored; a number is used only by a stored message.
int send_msg(Msg* msg);
// Stores the message file `bytes` under the next free number, as send_msg does. Returns 1, or 0
// (err 5, the reason in msg_store_failure).
int store_msg_bytes(const std::string& bytes);
// Why the last store failed: "no message number from 2 to 32767 is free" or the system's text.
const std::string& msg_store_failure();
// From now on send_msg keeps the messages it is given in memory instead of storing them.
void hold_msgs();
// Ends holding and returns the bytes of each held message in the order they were given.
std::vector<std::string> take_held_msgs();
// True when a stored message of the netmail directory has exactly `bytes`.
bool msg_already_stored(const std::string& bytes);
// Deletes the temporary files of messages that a killed run left in the netmail directory.
// Returns how many were deleted.
int remove_msg_leftovers();
// Overwrites the attribute word of the stored message `path`. Returns 1; 0 when the file
// cannot be opened (nothing shown) or the word cannot be written (logged and shown as a
// warning).
int new_atts(const char* path, uint16_t attribute);
