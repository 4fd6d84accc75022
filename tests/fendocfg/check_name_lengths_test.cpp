// Which file systems check names for holding names shorter than fendo places, and how it
// names their directories: one warning for each such file system.
#include "check_name_lengths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Directory `path` of area `area` ("" for holding_dir) on the file system numbered `device`,
// mounted at "/mnt/fsDEVICE", whose names hold at most `name_max` characters.
PlacingDirectory on(dev_t device, unsigned long name_max, const std::string& area,
                    const std::string& path)
{
    return {area, path, device, name_max, "/mnt/fs" + std::to_string(device)};
}

// Areas A0 to A999, each in a directory of its own on file system 1, whose names hold 12.
std::vector<PlacingDirectory> thousand_areas()
{
    std::vector<PlacingDirectory> dirs = {on(1, 12, "", "hold")};
    for (int i = 0; i < 1000; ++i)
        dirs.push_back(on(1, 12, "A" + std::to_string(i), "areas/a" + std::to_string(i)));
    return dirs;
}

const std::string ONE_ON_FS1 =
    " lies on a file system (\"/mnt/fs1\") that holds names of at most 12 characters, but "
    "fendo places files under names of up to 255: move it to a file system with long names, or "
    "change the path";
const std::string MANY_ON_FS1 =
    " lie on a file system (\"/mnt/fs1\") that holds names of at most 12 characters, but fendo "
    "places files under names of up to 255: move them to a file system with long names, or "
    "change the paths";

struct Placing {
    const char* name;
    std::vector<PlacingDirectory> dirs;
    std::vector<std::string> warnings;
};

const Placing PLACINGS[] = {
    {"names_of_12",
     {on(1, 12, "MISC", "dos\\misc")},
     {"area MISC directory \"dos/misc\"" + ONE_ON_FS1}},
    {"names_of_254",
     {on(2, 254, "", "hold")},
     {"config.holding_dir \"hold\" lies on a file system (\"/mnt/fs2\") that holds names of at "
      "most 254 characters, but fendo places files under names of up to 255: move it to a file "
      "system with long names, or change the path"}},
    {"names_of_255", {on(1, 255, "", "hold"), on(1, 255, "MISC", "areas/misc")}, {}},
    {"holding_and_an_area",
     {on(1, 12, "", "dos/hold"), on(1, 12, "MISC", "dos/misc")},
     {"config.holding_dir \"dos/hold\" and area MISC directory \"dos/misc\"" + MANY_ON_FS1}},
    {"two_areas",
     {on(1, 12, "MISC", "dos/misc"), on(1, 12, "NEWS", "dos/news")},
     {"the directories of areas MISC and NEWS" + MANY_ON_FS1}},
    {"three_areas",
     {on(1, 12, "MISC", "dos/misc"), on(1, 12, "NEWS", "dos/news"), on(1, 12, "ART", "dos/art")},
     {"the directories of areas MISC, NEWS and ART" + MANY_ON_FS1}},
    {"four_areas",
     {on(1, 12, "MISC", "dos/misc"), on(1, 12, "NEWS", "dos/news"), on(1, 12, "ART", "dos/art"),
      on(1, 12, "GAMES", "dos/games")},
     {"the directories of areas MISC, NEWS, ART and 1 more" + MANY_ON_FS1}},
    {"thousand_areas_on_one_mount",
     thousand_areas(),
     {"config.holding_dir \"hold\" and the directories of areas A0, A1, A2 and 997 more" +
      MANY_ON_FS1}},
    // Each short file system once, in the order of its first directory; a long one not at all.
    {"file_systems_apart",
     {on(3, 143, "NEWS", "crypt/news"), on(2, 255, "", "hold"), on(1, 12, "MISC", "dos/misc"),
      on(3, 143, "ART", "crypt/art")},
     {"the directories of areas NEWS and ART lie on a file system (\"/mnt/fs3\") that holds "
      "names of at most 143 characters, but fendo places files under names of up to 255: move "
      "them to a file system with long names, or change the paths",
      "area MISC directory \"dos/misc\"" + ONE_ON_FS1}},
};

void PrintTo(const Placing& placing, std::ostream* os)
{
    *os << placing.name;
}

class ShortNames : public testing::TestWithParam<Placing> {};

}  // namespace

TEST_P(ShortNames, OneWarningForEachFileSystem)
{
    EXPECT_EQ(short_name_warnings(GetParam().dirs), GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(Placings, ShortNames, testing::ValuesIn(PLACINGS),
                         [](const auto& info) { return std::string(info.param.name); });
