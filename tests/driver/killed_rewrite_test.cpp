// Real runs killed at the rename that would finish a rewrite (by strace, at that very system
// call), and the run after each: it clears the temporary file that the kill left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run.h"
#include "support/temp_dir.h"
#include "support/toss_node.h"
#include "support/traced_run.h"

namespace {

// What a run that is killed, and the run after it, do.
struct KillCase {
    const char* name;
    void (*prepare)(TossNodeDir& node);
    const char* dir;   // where the rewritten file is, relative to the node directory
    const char* file;  // the file whose rename the kill comes at
    std::vector<std::string> args;
};

void dupe_file_to_pack(TossNodeDir& node)
{
    node.add_area(AREA);
    node.put("dupes/TESTFILE.DUP", "OLD.ZIP 1234ABCD 5F5E1000\r\n");
}

void area_to_create(TossNodeDir& node)
{
    node.add_node("2:280/7", "PW7", "A",
                  {{"forward_groups", toml_str("A")}, {"autocreate", "true"}});
    node.put("inbound/TEST.ZIP", FILE_CONTENT);
    TicText tic;
    tic.area = "NEWAREA";
    tic.from = "2:280/7";
    tic.pw = "PW7";
    node.put_tic(tic);
}

const KillCase KILL_CASES[] = {
    {"MaintAtTheRenameOfADupeFile", dupe_file_to_pack, "dupes", "TESTFILE.DUP", {"/MAINT"}},
    {"TossAtTheRenameOfTheAreas", area_to_create, ".", "fendo.are", {}},
};

void PrintTo(const KillCase& c, std::ostream* out)
{
    *out << c.name;
}

class KilledRewrite : public TossNode, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KilledRewrite, TheNextRunClearsItsTemporaryFile)
{
    if (!strace_installed())
        GTEST_SKIP() << "strace is not installed";
    const KillCase& c = GetParam();
    c.prepare(*this);
    build_databases();
    const std::string dir_path = path(c.dir);
    // The first rename of the run is the one that finishes the rewrite.
    const std::vector<std::string> renames = {"rename", "renameat", "renameat2"};
    RunResult killed = traced({.dir = dir.path(), .args = c.args}, renames,
                              {"-e", "inject=rename,renameat,renameat2:signal=KILL"})
                           .run;
    EXPECT_NE(killed.exit_code, 0) << killed.out << killed.err;
    ASSERT_EQ(temp_files_of(dir_path, c.file).size(), 1u) << "the kill did not come at the rename\n"
                                                          << killed.out << killed.err;

    RunResult next = run_fendo(c.args, dir.path());
    EXPECT_EQ(next.exit_code, 0) << next.out << next.err;
    EXPECT_TRUE(temp_files_of(dir_path, c.file).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledRewrite, ::testing::ValuesIn(KILL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
