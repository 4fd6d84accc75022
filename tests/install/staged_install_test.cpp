// `cmake --install` of this build into a scratch directory, by --prefix alone and below
// DESTDIR as `make install` does: every file lands below the prefix, and the installed
// programs run from there.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ostream>
#include <string>

#include "installed_files.h"
#include "support/run.h"
#include "support/temp_dir.h"

namespace {

struct InstallCase {
    const char* name;
    bool destdir;        // staged below DESTDIR=<scratch> with the prefix /opt/fendo
    const char* prefix;  // below the scratch directory when not staged
};

void PrintTo(const InstallCase& c, std::ostream* os)
{
    *os << c.name;
}

class StagedInstall : public ::testing::TestWithParam<InstallCase> {};

bool executable(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXOTH);
}

TEST_P(StagedInstall, PutsEverythingBelowThePrefixAndTheInstalledProgramsRun)
{
    const InstallCase& c = GetParam();
    TempDir stage;
    std::string root;
    RunResult installed;
    if (c.destdir) {
        root = stage / "opt/fendo";
        installed = run_program("/usr/bin/env",
                                {"DESTDIR=" + stage.path(), CMAKE_PROGRAM, "--install",
                                 FENDO_BUILD_DIR, "--prefix", "/opt/fendo"},
                                stage.path());
    } else {
        root = stage / c.prefix;
        installed = run_program(CMAKE_PROGRAM, {"--install", FENDO_BUILD_DIR, "--prefix", root},
                                stage.path());
    }
    ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;

    // Nothing beside the prefix: the first directory of the stage holds it all.
    EXPECT_EQ(names_in(stage.path()).size(), 1u) << installed.out;
    for (const std::string& file : installed_files())
        EXPECT_TRUE(file_exists(root + "/" + file)) << file << " missing\n" << installed.out;
    for (const std::string& program : installed_programs())
        EXPECT_TRUE(executable(root + "/" + program)) << program;

    TempDir node;
    RunResult help = run_program(root + "/bin/fendo", {"/?"}, node.path());
    EXPECT_EQ(help.exit_code, 0) << help.out;
    EXPECT_NE(help.out.find("Command line parameters :"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("/NOMGR"), std::string::npos) << help.out;

    RunResult tool_help = run_program(root + "/bin/fendocfg", {"--help"}, node.path());
    EXPECT_EQ(tool_help.exit_code, 0) << tool_help.out << tool_help.err;
    EXPECT_NE(tool_help.out.find("build"), std::string::npos) << tool_help.out;
    EXPECT_NE(tool_help.out.find("dump"), std::string::npos) << tool_help.out;

    // The installed example node is one the installed tool takes.
    RunResult built =
        run_program(root + "/bin/fendocfg", {"build", root + "/share/doc/fendo/examples/node.toml"},
                    node.path());
    EXPECT_EQ(built.exit_code, 0) << built.err;
    EXPECT_TRUE(file_exists(node / "fendo.cfg"));
    EXPECT_TRUE(file_exists(node / "fendo.nod"));
}

INSTANTIATE_TEST_SUITE_P(Ways, StagedInstall,
                         ::testing::Values(InstallCase{"Prefix", false, "usr"},
                                           InstallCase{"DestDir", true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
