// Default records from the program's constructors. new_area and create_node read the global
// `cf`, so its record is set to the configuration being described first.
#include "record_defaults.h"

#include <cstring>
#include <new>

ConfigRecord default_config()
{
    Config config{};
    config_defaults(&config);
    ConfigRecord record = config;
    free_config_lists(&config);
    return record;
}

AreaFileRecord default_area(const ConfigRecord& config)
{
    static_cast<ConfigRecord&>(cf) = config;
    AreaRecord* area = new_area();
    if (!area)
        throw std::bad_alloc();
    AreaFileRecord record = *area;
    free_area(area);
    return record;
}

NodeFileRecord default_node(const ConfigRecord& config)
{
    static_cast<ConfigRecord&>(cf) = config;
    NodeRecord* node = create_node();
    if (!node)
        throw std::bad_alloc();
    NodeFileRecord record = *node;
    free_nodes(node);
    return record;
}

DomainFileRecord default_domain()
{
    DomainFileRecord record;
    std::memset(&record, 0, sizeof record);
    return record;
}
