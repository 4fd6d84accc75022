// The robot's %RESEND: a file of an area the sender is connected to, sent again to it alone,
// for a system that lost what it got (a disk crash, say).
#pragma once

#include <string_view>

#include "core/node.h"
#include "netmail/msg.h"

// The most files one request may have sent again; its later %RESEND lines are refused.
constexpr int RESEND_MAX = 50;

// Carries out "%RESEND <file> [<area>]", `words` being what follows the command word, as the
// `number`th %RESEND of its request, for `node` (the sender's record). The file must lie in
// the directory of an area whose files the node gets (connected, its forward groups holding
// the area's): the named one, else the first in list order whose file list has an entry of
// it. It goes to the node alone with a new TIC built as a hatch builds one (see local_tic.h),
// paused or not, with no dupe record and no report entry. The result ("File <file> : Sent
// again from <area>", "... : Not found", "... : Too many files" past RESEND_MAX, "Area <area>
// : Not connected") is shown, logged and appended to the reply. A name that is no plain file
// name (see is_plain_file_name), the area's file list, or anything but a regular file in the
// area's directory is not found. Returns 1; 0 when the file could not be handed to the mailer
// (reported, the run then ends with EXIT_REQUEST_KEPT and the request stays for the next run).
int mgr_resend(std::string_view words, int number, Msg* reply, const NodeRecord* node);
