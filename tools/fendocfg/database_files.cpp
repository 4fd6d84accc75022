// Paths of the database files.
#include "database_files.h"

std::string database_path(const std::string& dir, const char* name)
{
    if (dir.empty())
        return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}
