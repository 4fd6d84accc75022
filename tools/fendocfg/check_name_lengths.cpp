// Checking that the directories fendo places files in hold long names.
#include "check_name_lengths.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <map>
#include <optional>

#include "check_paths.h"
#include "core/config.h"
#include "core/file_name_rule.h"
#include "dosfs/dos_file_type.h"
#include "dosfs/dos_resolve.h"
#include "system/counted.h"
#include "system/fixed_field.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t AREAS_NAMED = 3;  // in one warning; the rest are counted

bool holds_long_names(unsigned long name_max)
{
    return name_max >= FILE_NAME_MAX;
}

// The top directory of the file system `device` that holds the directory `real`.
std::string mount_point(const std::string& real, dev_t device)
{
    std::error_code error;
    fs::path top = fs::canonical(real, error);
    if (error)
        return real;
    struct stat st;
    while (top != top.root_path() && stat(top.parent_path().c_str(), &st) == 0 &&
           st.st_dev == device)
        top = top.parent_path();
    return top.string();
}

// `path` with the file system it lies on; none when it is no directory or cannot be examined.
std::optional<PlacingDirectory> placing_directory(const std::string& area, const std::string& path)
{
    if (path.empty() || dos_file_type(path) != DosFileType::directory)
        return std::nullopt;
    std::string real = dos_resolve(path);
    struct stat st;
    struct statvfs vfs;
    if (stat(real.c_str(), &st) != 0 || statvfs(real.c_str(), &vfs) != 0)
        return std::nullopt;
    return PlacingDirectory{area, path, st.st_dev, vfs.f_namemax, mount_point(real, st.st_dev)};
}

// The tags of the areas `dirs` (two or more): "A and B", "A, B and C", "A, B, C and 7 more".
std::string listed_tags(const std::vector<const PlacingDirectory*>& dirs)
{
    bool all = dirs.size() <= AREAS_NAMED;
    std::size_t named = all ? dirs.size() - 1 : AREAS_NAMED;
    std::string text;
    for (std::size_t i = 0; i < named; ++i)
        text += (i ? ", " : "") + dirs[i]->area;
    return text + " and " +
           (all ? dirs.back()->area : std::to_string(dirs.size() - named) + " more");
}

// The directories `dirs` (holding_dir and the areas'), each area named.
std::string named_directories(const std::vector<const PlacingDirectory*>& dirs)
{
    std::vector<const PlacingDirectory*> areas;
    std::string holding;
    for (const PlacingDirectory* dir : dirs) {
        if (dir->area.empty())
            holding = "config.holding_dir " + quoted_path(dir->path);
        else
            areas.push_back(dir);
    }
    std::string named_areas;
    if (areas.size() == 1)
        named_areas = "area " + areas[0]->area + " directory " + quoted_path(areas[0]->path);
    else if (!areas.empty())
        named_areas = "the directories of areas " + listed_tags(areas);
    if (holding.empty() || named_areas.empty())
        return holding + named_areas;
    return holding + " and " + named_areas;
}

// The warning for the directories `dirs`, all on one file system that holds short names.
std::string short_name_warning(const std::vector<const PlacingDirectory*>& dirs)
{
    bool one = dirs.size() == 1;
    return named_directories(dirs) + (one ? " lies" : " lie") + " on a file system (" +
           quoted_path(dirs[0]->mount_point) + ") that holds names of at most " +
           counted(dirs[0]->name_max, "character") +
           ", but fendo places files under names of up to " + std::to_string(FILE_NAME_MAX) +
           ": move " + (one ? "it" : "them") +
           " to a file system with long names, or change the path" + (one ? "" : "s");
}

}  // namespace

std::vector<std::string> short_name_warnings(const std::vector<PlacingDirectory>& dirs)
{
    std::vector<dev_t> order;  // of the file systems' first directories
    std::map<dev_t, std::vector<const PlacingDirectory*>> by_device;
    for (const PlacingDirectory& dir : dirs) {
        if (holds_long_names(dir.name_max))
            continue;
        auto& on_device = by_device[dir.device];
        if (on_device.empty())
            order.push_back(dir.device);
        on_device.push_back(&dir);
    }
    std::vector<std::string> warnings;
    for (dev_t device : order)
        warnings.push_back(short_name_warning(by_device[device]));
    return warnings;
}

void check_name_lengths(const AreaRecord* areas, std::vector<std::string>& warnings)
{
    std::vector<PlacingDirectory> dirs;
    if (auto holding = placing_directory("", std::string(field_text(cf.holding_dir))))
        dirs.push_back(*holding);
    for (const AreaRecord* area = areas; area; area = area->next)
        if (!area->passthru)
            if (auto dir = placing_directory(std::string(field_text(area->name)),
                                             std::string(field_text(area->directory))))
                dirs.push_back(*dir);
    for (std::string& warning : short_name_warnings(dirs))
        warnings.push_back(std::move(warning));
}
