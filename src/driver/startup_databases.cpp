/*
 * Readies the area and node databases for a run and ends the process at the first one that cannot
 * be used. Each load yields a DatabaseLoad, which database_fault puts into words and
 * database_refusal prefixes for the screen; refuse_unusable prints the latter and gives the former
 * to end_run. The configuration must be in `cf` before load_databases is called, since the dupe
 * directory comes from there.
 */
#include "driver/startup_databases.h"

#include <cstdlib>
#include <cstring>

#include "core/area.h"
#include "core/area_file.h"
#include "core/config.h"
#include "core/node.h"
#include "core/node_file.h"
#include "dupe/dupe_dir.h"
#include "screen/window_output.h"
#include "system/fixed_field.h"
#include "system/run_result.h"

namespace {

// Each text carries its own article because it completes the sentence "is not a regular file but
// ...".
const char* type_text(DosFileType type)
{
    switch (type) {
    case DosFileType::directory: return "a directory";
    case DosFileType::fifo: return "a FIFO";
    case DosFileType::device: return "a device";
    case DosFileType::socket: return "a socket";
    case DosFileType::broken_link: return "a link to nothing";
    default: return "not a file";
    }
}

// Prints the refusal of `name` and ends the run when `load` cannot be used.
void refuse_unusable(const std::string& name, const DatabaseLoad& load)
{
    if (database_usable(load))
        return;
    winPrintf("%s\n", database_refusal(name, load).c_str());
    end_run(EXIT_BAD_DATABASE, database_fault(name, load));
}

}  // namespace

std::string database_fault(const std::string& name, const DatabaseLoad& load)
{
    const std::string unchanged = "; nothing was changed";
    switch (load.status) {
    case DatabaseLoad::loaded:
    case DatabaseLoad::missing: return "";
    case DatabaseLoad::not_regular:
        return name + " is not a regular file but " + type_text(load.type) + unchanged;
    case DatabaseLoad::unreadable:
        return name + " cannot be read (" + std::strerror(load.error) + ")" + unchanged;
    // For a cut file the offset is where the incomplete record begins, while for a bad marker it
    // is the offending byte itself.
    case DatabaseLoad::cut:
        return name + " is damaged: it ends inside the record at byte " +
               std::to_string(load.offset) + unchanged;
    // With offset 300 and marker 7 this reads "byte 300 holds 7 where an address list goes on (1)
    // or ends (0)".
    case DatabaseLoad::bad_marker:
        return name + " is damaged: byte " + std::to_string(load.offset) + " holds " +
               std::to_string(load.marker) + " where an address list goes on (1) or ends (0)" +
               unchanged;
    case DatabaseLoad::no_memory: return "Not enough memory to load " + name + unchanged;
    }
    // Reached only by a status value that none of the cases names.
    return name + " cannot be used" + unchanged;
}

std::string database_refusal(const std::string& name, const DatabaseLoad& load)
{
    std::string fault = database_fault(name, load);
    // An empty fault stays empty, so that a caller can still tell that there is nothing to refuse.
    return fault.empty() ? fault : "Error : " + fault;
}

void load_databases()
{
    // A run killed while it saved fendo.are or fendo.nod or rewrote a dupe file left its
    // temporary file beside that file; no other run can be writing one now.
    remove_replacement_leftovers(AREA_FILE);
    remove_replacement_leftovers(NODE_FILE);
    clear_dupe_leftovers(std::string(field_text(cf.dupe_dir)));
    // Areas are judged before nodes are loaded: if they are refused, the process ends here and
    // load_nodes is not called.
    refuse_unusable(AREA_FILE, load_areas(&areas));
    refuse_unusable(NODE_FILE, load_nodes(&nodes));
}
