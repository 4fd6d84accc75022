/*
 * Builds the robot's reply, collects its result lines and hands it over for storing. A reply made
 * by create_reply belongs to the caller until send_reply, which releases it whether or not storing
 * worked.
 */
#include "manager/reply.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/config.h"
#include "log/log.h"
#include "netmail/msg_store.h"
#include "netmail/msg_write.h"
#include "outbound/flavour.h"
#include "screen/window_output.h"
#include "system/shown_text.h"

namespace {

// Logs and shows that the reply `subject` could not be stored, and why.
void report_lost_reply(const char* subject, const char* why)
{
    std::string line = std::string("ERROR : Unable to store the reply \"") + subject + "\": " + why;
    log_print(line.c_str(), LOG_ERROR);
    winPrintf("    %s\n", shown_text(line).c_str());
}

}  // namespace

Msg* create_reply(const Msg* request, const Address* sender, const Address* ours, char flavour,
                  const char* subject)
{
    uint16_t attribute = translate_mail_type(flavour);
    if (cf.mgr_kill_replies)
        attribute |= MSG_ATTR_KILL_SENT;
    return create_msg(sender, ours, attribute, 0, request->from_name, ROBOT_NAME, subject);
}

void add_result(Msg* reply, const std::string& text, int level)
{
    winPrintf("    %s\n", shown_text(text).c_str());
    log_print(text.c_str(), level);
    // Only the console copy goes through shown_text; the log and the reply get the text as it is.
    msg_new_line(reply, (text + "\r").c_str());
}

void add_area_result(Msg* reply, const char* tag, const char* outcome, int level)
{
    // "Area ", a tag of 100 characters and " : " take 108 bytes, which leaves 51 for the outcome
    // before snprintf cuts it.
    char text[160];
    snprintf(text, sizeof text, "Area %-8.100s : %s", tag, outcome);
    add_result(reply, text, level);
}

int send_reply(Msg* reply)
{
    if (!reply) {
        report_lost_reply("", "out of memory");
        return 0;
    }
    int stored = 1;
    if (!send_msg(reply)) {
        report_lost_reply(reply->subject, std::strerror(errno));
        stored = 0;
    } else if (reply->part_lost) {
        report_lost_reply(reply->subject, "a part of it could not be written");
        stored = 0;
    }
    // Released only now, since the reports above still read the reply's subject.
    free_msg(reply);
    return stored;
}
