/*
 * Writes what the robot tells a node about areas, settings and usage. mgr_list, mgr_unlinked and
 * mgr_query append to the reply they are given, while mgr_help creates and sends a message of its
 * own. Two separate tests decide whether an area is shown: the node's groups tell whether it is
 * open, and the area's connected list tells whether the sender's address is linked to it. The
 * first two commands share add_open_areas and differ in whether linked areas appear.
 */
#include "manager/answers.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "core/address_list.h"
#include "core/area.h"
#include "core/config.h"
#include "core/lookup.h"
#include "dosfs/dos_path.h"
#include "log/log.h"
#include "manager/reply.h"
#include "manager/visibility.h"
#include "netmail/msg_template.h"
#include "netmail/msg_write.h"
#include "screen/window_output.h"
#include "system/fixed_field.h"

namespace {

// Appends "<mark> <tag> : <description>" of `area` to the reply.
void add_area_line(Msg* reply, char mark, const AreaRecord* area)
{
    char line[160];
    // The padding lines up the colons for tags of up to 8 characters; a longer tag is not
    // shortened and pushes its colon to the right.
    snprintf(line, sizeof line, "%c %-8s : %s\r", mark, area->name, area->description);
    msg_new_line(reply, line);
}

// Appends the query line `label` `value` `end`.
void add_setting(Msg* reply, const char* label, std::string_view value, const char* end = "\r")
{
    // The value is a string_view without a promised terminator, so it is copied into a string
    // before c_str() is taken.
    msg_new_line(reply, (label + std::string(value) + end).c_str());
}

// Appends a line for every area open to `node` (with `connected_too`, also those `sender` is
// connected to, marked with '*'), or "  [NONE]" when there is none.
void add_open_areas(Msg* reply, const Address* sender, const NodeRecord* node, bool connected_too)
{
    bool listed = false;
    // Worked out once, as the node's groups are the same for each area of the loop.
    NodeGroups groups = node_groups(node);
    for (const AreaLetters& each : areas_with_letters()) {
        if (!area_open_to(each.group, each.forward_group, groups))
            continue;
        // Access was judged by the node record, but the connection is looked up by the sender's
        // address.
        bool connected = node_in_list(each.area->connected, sender);
        if (connected && !connected_too)
            continue;
        add_area_line(reply, connected ? '*' : ' ', each.area);
        listed = true;
    }
    // Also reached when open areas exist but the sender is connected to all of them and
    // connected_too is false.
    if (!listed)
        msg_new_line(reply, "  [NONE]\r");
}

const char* yes_no(uint8_t flag)
{
    // Any value other than 0 counts as yes.
    return flag ? "Y" : "N";
}

}  // namespace

void mgr_list(Msg* reply, const Address* sender, const NodeRecord* node)
{
    msg_new_line(reply, "\rList of areas available for you to connect to :\r\r");
    log_print("Sending node list of areas", LOG_MANAGER);
    winPrintf("    Sending node a list of areas available\n");
    add_open_areas(reply, sender, node, true);
    // Explains the '*' that passing true above allows; mgr_unlinked passes false, never prints the
    // mark and so has no such line.
    msg_new_line(reply, "\r* = You are already connected to this echo.\r");
}

void mgr_unlinked(Msg* reply, const Address* sender, const NodeRecord* node)
{
    msg_new_line(reply, "\rList of areas available for you that you are not connected to :\r\r");
    log_print("Sending node list of areas not connected", LOG_MANAGER);
    winPrintf("    Sending node a list of areas not connected\n");
    add_open_areas(reply, sender, node, false);
}

void mgr_query(Msg* reply, const Address* sender, const NodeRecord* node)
{
    log_print("Sending node response to QUERY", LOG_MANAGER);
    winPrintf("    Sending QUERY response\n");
    msg_new_line(reply, "\rResponse to query.  General information\r\r");
    // The reply may pass through other systems: it tells whether there is a password, never
    // the password itself.
    add_setting(reply, "  Password                            : ",
                field_text(node->password).empty() ? "none" : "set (not shown)");
    add_setting(reply, "  Receive only files (no TICs)        : ", yes_no(node->files_only));
    add_setting(reply, "  New areas from you will be created  : ", yes_no(node->autocreate));
    add_setting(reply, "  Paused                              : ", node->paused ? "Yes" : "No");
    // The second \r leaves a blank line between the settings and the list of areas.
    add_setting(reply, "  You will be auto added to new group : ", field_text(node->autoadd_groups),
                "\r\r");
    msg_new_line(reply, "You are currently connected to the following areas\r\r");
    NodeGroups groups = node_groups(node);
    // An area the sender is linked to but that is no longer open to the node is left out. Unlike
    // the other two lists, this one adds no "[NONE]" line when nothing matches.
    for (const AreaLetters& each : areas_with_letters())
        if (area_open_to(each.group, each.forward_group, groups) &&
            node_in_list(each.area->connected, sender))
            add_area_line(reply, ' ', each.area);
}

int mgr_help(const Msg* request, const Address* sender, const Address* ours, const NodeRecord* node)
{
    Msg* help = create_reply(request, sender, ours, node->flavour, "Help");
    // Without a message there is nothing to fill with the help text, but send_reply is called
    // either way and its result goes to the caller.
    if (help)
        file2msg(help, request, cf.help_reply_file);
    int stored = send_reply(help);
    std::string text = "Sending help text " + shown_path(cf.help_reply_file);
    log_print(text.c_str(), LOG_MANAGER);
    winPrintf("    %s\n", text.c_str());
    return stored;
}
