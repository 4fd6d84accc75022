/*
 * Either kind of group is enough; forward groups are compared only when the first test fails.
 */
#include "manager/visibility.h"

#include "system/fixed_field.h"

int area_open_to(const AreaRecord* area, const NodeRecord* node)
{
    return compare_security(field_text(node->groups), area->group) ||
           compare_security(field_text(node->forward_groups), area->forward_group);
}
