#include "manager/visibility.h"

int area_open_to(const AreaRecord* area, const NodeRecord* node)
{
    return compare_security(node->groups, area->group) ||
           compare_security(node->forward_groups, area->forward_group);
}
