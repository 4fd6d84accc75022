/*
 * Joins a number and its noun; exactly 1 takes the singular, so -1 gets the plural.
 */
#include "system/counted.h"

std::string counted(long long count, std::string_view one, std::string_view many)
{
    std::string text = std::to_string(count) + " ";
    if (count == 1)
        return text.append(one);
    if (many.empty())
        return text.append(one).append("s");
    return text.append(many);
}
