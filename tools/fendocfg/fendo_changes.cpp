// Keeping fendo's changes of fendo.are and fendo.nod across a build.
#include "fendo_changes.h"

#include <cstdio>

#include "area_merge.h"
#include "commands.h"
#include "core/area_file.h"
#include "core/node_file.h"
#include "database_files.h"
#include "driver/startup_databases.h"
#include "loaded_areas.h"
#include "loaded_nodes.h"
#include "pause_merge.h"

namespace {

void say(FILE* out, const std::string& line)
{
    std::fprintf(out, "fendocfg build: %s\n", line.c_str());
}

int refuse(const std::vector<std::string>& lines, const std::string& source)
{
    for (const std::string& line : lines)
        say(stderr, line);
    say(stderr, "nothing was written; make " + source +
                    " hold what is to stay (`fendocfg dump` prints the databases as they are), "
                    "or run `fendocfg build --overwrite` to write " +
                    source + " as it is, dropping what fendo changed");
    return EXIT_REFUSED;
}

// The refusal of fendo's loader for `path`, without its "Error : " and "; nothing was
// changed".
std::string load_fault(const std::string& path, const DatabaseLoad& load)
{
    std::string text = database_refusal(path, load);
    const std::string error = "Error : ";
    const std::string unchanged = "; nothing was changed";
    if (text.starts_with(error))
        text.erase(0, error.size());
    if (text.ends_with(unchanged))
        text.erase(text.size() - unchanged.size());
    return text;
}

// True when the record of the last build at `path` was loaded (`load`) and can be used; a
// damaged one is noted.
bool usable_record(const std::string& path, const DatabaseLoad& load)
{
    if (load.status == DatabaseLoad::loaded)
        return true;
    if (load.status != DatabaseLoad::missing)
        say(stderr, load_fault(path, load) + ": it is taken as no record of the last build");
    return false;
}

// The refusal of a build without a usable record of the last build whose `database` differs
// from the description (`differences`); 0 when it does not differ.
int refuse_without_record(const std::string& database, const std::string& record_path,
                          std::vector<std::string> differences, const std::string& source)
{
    if (differences.empty())
        return 0;
    differences.insert(differences.begin(),
                       database + " differs from " + source +
                           ", and there is no record of the last build (" + record_path +
                           ") to tell fendo's changes from those of " + source + ":");
    return refuse(differences, source);
}

// Puts what fendo changed in fendo.are since the last build into the areas of `desc`, each
// change kept added to `kept`. Returns 0, or EXIT_REFUSED (the refusal named).
int carry_area_changes(const std::string& dir, NodeDescription& desc, const std::string& source,
                       std::vector<std::string>& kept)
{
    const std::string are = database_path(dir, AREA_FILE);
    std::vector<AreaDescription> current;
    DatabaseLoad load = load_area_list(are, current);
    if (load.status == DatabaseLoad::missing)
        return 0;
    if (load.status != DatabaseLoad::loaded)
        return refuse(
            {load_fault(are, load), "what fendo changed in it since the last build cannot be told"},
            source);

    const std::string record_path = database_path(dir, BUILD_RECORD_FILE);
    std::vector<AreaDescription> built;
    if (!usable_record(record_path, load_area_list(record_path, built)))
        return refuse_without_record(are, record_path,
                                     area_differences(current, desc.areas, source), source);

    AreaMerge merge = merge_areas(built, current, desc.areas, source);
    if (!merge.conflicts.empty())
        return refuse(merge.conflicts, source);
    kept.insert(kept.end(), merge.kept.begin(), merge.kept.end());
    desc.areas = std::move(merge.areas);
    return 0;
}

// Puts the pauses that fendo set in fendo.nod since the last build into the nodes of `desc`,
// each one kept added to `kept`. Returns 0, or EXIT_REFUSED (the refusal named).
int carry_node_pauses(const std::string& dir, NodeDescription& desc, const std::string& source,
                      std::vector<std::string>& kept)
{
    const std::string nod = database_path(dir, NODE_FILE);
    std::vector<NodeFileRecord> current;
    DatabaseLoad load = load_node_list(nod, current);
    if (load.status == DatabaseLoad::missing)
        return 0;
    if (load.status != DatabaseLoad::loaded)
        return refuse({load_fault(nod, load),
                       "the pauses fendo set in it since the last build cannot be told"},
                      source);

    const std::string record_path = database_path(dir, BUILD_NODE_RECORD_FILE);
    std::vector<NodeFileRecord> built;
    if (!usable_record(record_path, load_node_list(record_path, built)))
        return refuse_without_record(nod, record_path,
                                     pause_differences(current, desc.nodes, source), source);

    std::vector<std::string> pauses = merge_pauses(built, current, desc.nodes);
    kept.insert(kept.end(), pauses.begin(), pauses.end());
    return 0;
}

}  // namespace

int carry_fendo_changes(const std::string& dir, NodeDescription& desc, const std::string& source)
{
    std::vector<std::string> kept;
    if (int refused = carry_area_changes(dir, desc, source, kept))
        return refused;
    if (int refused = carry_node_pauses(dir, desc, source, kept))
        return refused;
    for (const std::string& change : kept)
        say(stdout, "kept fendo's change: " + change);
    if (!kept.empty())
        say(stdout, source +
                        " does not hold these changes of fendo yet: `fendocfg dump` prints the "
                        "databases with them, to take into " +
                        source);
    return 0;
}
