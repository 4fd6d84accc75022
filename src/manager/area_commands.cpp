/*
 * Carries out a node's wish to connect to, leave or delete an area found by its tag. A change sets
 * areas_changed and is noted under the area's name, while a refusal only adds its result to the
 * reply. Connecting needs the area to be open to the node, deleting needs the node's mgr_delete,
 * and leaving needs just an existing connection.
 */
#include "manager/area_commands.h"

#include "core/address_list.h"
#include "core/area.h"
#include "core/lookup.h"
#include "log/error.h"
#include "log/log.h"
#include "manager/reply.h"
#include "manager/request_record.h"
#include "manager/visibility.h"

namespace {

// Connects `sender` to `area`. False when memory ran out.
bool connect(AreaRecord* area, const Address* sender)
{
    // An area without a list gets one at its first connection.
    if (!area->connected)
        area->connected = create_addr_list();
    return area->connected && add_node_to_list(area->connected, sender, 1) == 1;
}

}  // namespace

void mgr_add_area(const char* tag, Msg* reply, const Address* sender, const NodeRecord* node)
{
    AreaRecord* area = find_area(tag);
    if (!area) {
        add_area_result(reply, tag, "Not known on this system", LOG_MANAGER);
    } else if (node_in_list(area->connected, sender)) {
        // Tested before access, so a sender already linked to an area since closed to its node
        // reads "Already connected".
        add_area_result(reply, tag, "Already connected", LOG_MANAGER);
    } else if (!area_open_to(area, node)) {
        add_area_result(reply, tag, "Not authorized to connect", LOG_MANAGER);
    } else if (!connect(area, sender)) {
        err = ERR_MEMORY;
        Error();
    } else {
        areas_changed = 1;
        note_changed_area(area->name);
        add_area_result(reply, tag, "Now connected", LOG_MANAGER);
    }
}

void msg_rem_area(const char* tag, Msg* reply, const Address* sender)
{
    AreaRecord* area = find_area(tag);
    if (!area) {
        add_area_result(reply, tag, "Not known on this system", LOG_MANAGER);
    } else if (rem_node_from_list(area->connected, sender)) {
        areas_changed = 1;
        note_changed_area(area->name);
        add_area_result(reply, tag, "Now removed", LOG_MANAGER);
    } else {
        add_area_result(reply, tag, "Was not connected", LOG_MANAGER);
    }
}

void mgr_del_area(const char* tag, Msg* reply, const NodeRecord* node)
{
    // Asked before the lookup, so a node without this right gets the same answer whether or not
    // the tag exists.
    if (!node->mgr_delete) {
        add_area_result(reply, tag, "Not permitted to delete!", LOG_ERROR);
        return;
    }
    AreaRecord* area = find_area(tag);
    if (!area) {
        add_area_result(reply, tag, "Does not exists to delete", LOG_MANAGER);
        return;
    }
    // Must come before delete_area, which releases the record that holds the name; the result line
    // below uses `tag` for the same reason.
    note_changed_area(area->name);
    delete_area(area);
    areas_changed = 1;
    add_area_result(reply, tag, "Deleted from database", LOG_MANAGER);
}
