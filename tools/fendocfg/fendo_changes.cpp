// Keeping fendo's changes of fendo.are across a build.
#include "fendo_changes.h"

#include <cstdio>

#include "area_merge.h"
#include "commands.h"
#include "core/area_file.h"
#include "database_files.h"
#include "driver/startup_databases.h"
#include "loaded_areas.h"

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

// The areas of the record of the last build in `record`; false when there is none that can be
// used (a damaged one is noted).
bool read_build_record(const std::string& path, std::vector<AreaDescription>& record)
{
    DatabaseLoad load = load_area_list(path, record);
    if (load.status == DatabaseLoad::loaded)
        return true;
    if (load.status != DatabaseLoad::missing)
        say(stderr, load_fault(path, load) + ": it is taken as no record of the last build");
    return false;
}

}  // namespace

int carry_fendo_changes(const std::string& dir, NodeDescription& desc, const std::string& source)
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
    if (!read_build_record(record_path, built)) {
        std::vector<std::string> differences = area_differences(current, desc.areas, source);
        if (differences.empty())
            return 0;
        differences.insert(differences.begin(),
                           are + " differs from " + source +
                               ", and there is no record of the last build (" + record_path +
                               ") to tell fendo's changes from those of " + source + ":");
        return refuse(differences, source);
    }

    AreaMerge merge = merge_areas(built, current, desc.areas, source);
    if (!merge.conflicts.empty())
        return refuse(merge.conflicts, source);
    for (const std::string& kept : merge.kept)
        say(stdout, "kept fendo's change: " + kept);
    if (!merge.kept.empty())
        say(stdout, source +
                        " does not hold these changes of fendo yet: `fendocfg dump` prints the "
                        "databases with them, to take into " +
                        source);
    desc.areas = std::move(merge.areas);
    return 0;
}
