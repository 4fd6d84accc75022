#include "system/counted.h"

std::string counted(long long count, const char* one)
{
    return std::to_string(count) + " " + one + (count == 1 ? "" : "s");
}
