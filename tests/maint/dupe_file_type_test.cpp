// /MAINT beside dupe files that are no regular files: a FIFO or a link to /dev/zero is passed
// over as a missing file would be, never read, and left as it is.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "maint_node.h"

namespace {

namespace fs = std::filesystem;

struct TypeCase {
    const char* name;
    void (*make)(const std::string& path);
};

const TypeCase TYPE_CASES[] = {
    {"Fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
    {"LinkToDevZero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
};

void PrintTo(const TypeCase& c, std::ostream* out)
{
    *out << c.name;
}

class MaintDupeFileType : public MaintNode, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(MaintDupeFileType, IsPassedOverAndTheOthersArePacked)
{
    add_area(AREA, {{"dupe_max_count", "1"}});
    add_area("OTHER");
    put_dupes("TESTFILE.DUP", {2 * HOUR, HOUR});
    const std::string odd = path("dupes/OTHER.DUP");
    GetParam().make(odd);

    RunResult run = maint();
    EXPECT_EQ(dupe_names("TESTFILE.DUP"), entry_names({1})) << run.out;
    EXPECT_EQ(run.out.find("Processing area OTHER"), std::string::npos) << run.out;
    struct stat st;
    ASSERT_EQ(lstat(odd.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Cases, MaintDupeFileType, ::testing::ValuesIn(TYPE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
