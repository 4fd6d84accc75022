// The file systems of the directories into which fendo places files under their whole name:
// the areas' directories and holding_dir, which takes the files of pass-through areas.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "core/area.h"

// A directory that fendo places files in, and the file system it lies on.
struct PlacingDirectory {
    std::string area;         // the area's tag; "" for holding_dir
    std::string path;         // as the configuration gives it
    dev_t device;             // of its file system
    unsigned long name_max;   // the longest name its file system holds
    std::string mount_point;  // the top directory of its file system
};

// One warning for each file system of `dirs` that cannot hold every name fendo places (up to
// FILE_NAME_MAX characters), naming its directories in the order given.
std::vector<std::string> short_name_warnings(const std::vector<PlacingDirectory>& dirs);

// Adds short_name_warnings for holding_dir and the directories of the areas other than
// pass-through ones. A directory that is not there is left to the other checks.
void check_name_lengths(const AreaRecord* areas, std::vector<std::string>& warnings);
