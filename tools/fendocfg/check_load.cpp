// Loading the three files for the check.
#include "check_load.h"

#include "core/area_file.h"
#include "core/config.h"
#include "core/node_file.h"
#include "driver/startup_databases.h"

namespace {

// The check never asks: a file of another version is not used.
bool refuse_other_version()
{
    return false;
}

// Gives a text only for the results that rule out a run. Any other result, CONFIG_CUT included,
// gives "" and lets load_node go on.
std::string config_fault(int result)
{
    switch (result) {
    case CONFIG_MISSING:
        return std::string(CONFIG_FILE) + " is missing: write it with fendocfg build";
    case CONFIG_UNREADABLE: return std::string("Error reading configuration file ") + CONFIG_FILE;
    case CONFIG_REFUSED:
        return std::string("Configuration files appear to be for wrong version. (") + CONFIG_FILE +
               " is of version " + std::to_string(cf.cfg_version) + " revision " +
               std::to_string(cf.cfg_revision) + ", Fendo reads version " +
               std::to_string(CFG_VERSION) + " revision " + std::to_string(CFG_REVISION) + ")";
    default: return "";
    }
}

}  // namespace

LoadedNode::~LoadedNode()
{
    // The list head moves on before the record is freed, because its next pointer cannot be read
    // afterwards.
    while (AreaRecord* area = areas) {
        areas = area->next;
        free_area(area);
    }
    free_nodes(nodes);
    // cf is global, so the end of a LoadedNode also releases the lists of the configuration: keep
    // it alive for as long as those lists are read.
    free_config_lists(&cf);
}

std::string load_node(LoadedNode& node)
{
    long cut_at = -1;
    int result = load_config_from(CONFIG_FILE, refuse_other_version, &cut_at);
    // A file cut inside a record is refused by fendo, so it is no warning but a fault here.
    if (result == CONFIG_CUT || (result == CONFIG_UNREADABLE && cut_at >= 0)) {
        DatabaseLoad load;
        load.status = DatabaseLoad::cut;
        load.offset = cut_at;
        return database_refusal(CONFIG_FILE, load);
    }
    if (std::string fault = config_fault(result); !fault.empty())
        return fault;
    if (std::string refusal = database_refusal(AREA_FILE, load_areas(&node.areas));
        !refusal.empty())
        return refusal;
    return database_refusal(NODE_FILE, load_nodes(&node.nodes));
}
