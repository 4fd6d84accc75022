/*
 * Opens an area to a node when either of its group letters matches the node's corresponding
 * groups.
 */
#include "manager/visibility.h"

#include "system/fixed_field.h"

NodeGroups node_groups(const NodeRecord* node)
{
    return {field_text(node->groups), field_text(node->forward_groups)};
}

int area_open_to(char group, char forward_group, const NodeGroups& groups)
{
    return compare_security(groups.groups, group) ||
           compare_security(groups.forward_groups, forward_group);
}

int area_open_to(const AreaRecord* area, const NodeRecord* node)
{
    // Both group fields are read again on each call, unlike the overload above.
    return area_open_to(area->group, area->forward_group, node_groups(node));
}
