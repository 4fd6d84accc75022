/*
 * Puts one manager request through two gates, the node lookup with its mgr_allowed flag and then
 * the password in the subject, before its commands are run. Every path ends in send_reply, which
 * releases the reply, so nothing may use the reply after that. The returned value decides the
 * request's fate: 0 keeps it for another run.
 */
#include "manager/manage_msg.h"

#include <string>

#include "core/config.h"
#include "core/lookup.h"
#include "log/error.h"
#include "log/log.h"
#include "manager/manage.h"
#include "manager/reply.h"
#include "manager/request_address.h"
#include "netmail/msg_template.h"
#include "screen/window_output.h"
#include "system/char_case.h"
#include "system/fixed_field.h"

namespace {

// The subject of `request` is the node's password, without regard to case.
bool password_ok(const Msg* request, const NodeRecord* node)
{
    return same_text_any_case(field_text(request->subject), field_text(node->password));
}

// Answers a refused request with the template `path` under `subject`. Returns what
// send_reply returns.
int refuse(const Msg* request, const Address* sender, const Address* ours, char flavour,
           const char* subject, const char* path)
{
    err = ERR_SECURITY;
    Msg* reply = create_reply(request, sender, ours, flavour, subject);
    // A null reply skips the template but still goes to send_reply, which reports the loss and
    // returns 0.
    if (reply)
        file2msg(reply, request, path);
    return send_reply(reply);
}

}  // namespace

int manage_msg(const Msg* request)
{
    Address sender = request_sender(request);
    Address ours = request_ours(request);
    char from[64];
    std::string processing = std::string("Processing message from ") + addr2str(from, &sender, 1);
    winPrintf("\n%s\n", processing.c_str());
    log_print(processing.c_str(), LOG_ALWAYS);

    NodeRecord* node = find_connected_system(&sender);
    if (!node || !node->mgr_allowed) {
        // The node may be null here, so the flavour comes from the configuration.
        int stored = refuse(request, &sender, &ours, cf.default_flavour[0], "Unknown System",
                            cf.unknown_reply_file);
        log_print("System not known to FenMan", LOG_ALWAYS);
        winPrintf("    System not known to FenMan\n");
        return stored;
    }
    if (!password_ok(request, node)) {
        int stored = refuse(request, &sender, &ours, node->flavour, "Password Failure",
                            cf.password_reply_file);
        winPrintf("    Password Incorrect\n");
        log_print("Password Incorrect", LOG_ALWAYS);
        return stored;
    }
    Msg* reply = create_reply(request, &sender, &ours, node->flavour, "Results of Request");
    // Without a reply no command is run, so a request kept for the next run has changed nothing.
    if (!reply)
        return send_reply(reply);
    int done = manage(request, reply, &sender, &ours, node);
    // send_reply stands first because a done of 0 on the left would skip it, and the reply would
    // be neither stored nor released.
    return send_reply(reply) && done;
}
