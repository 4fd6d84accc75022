// The Debian package of this build (what `make deb` makes): it holds the programs, the pages
// and the examples below /usr, and depends on the packages of the libraries the programs
// link, ISA-L's among them, each a package that Debian has.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "installed_files.h"
#include "support/run.h"
#include "support/temp_dir.h"
#include "version.h"

namespace {

// The package names of a Depends field ("libc6 (>= 2.34), libisal2 (>= 2.20) | x").
std::set<std::string> depended_packages(const std::string& depends)
{
    std::set<std::string> names;
    std::istringstream items(depends);
    for (std::string item; std::getline(items, item, ',');) {
        std::istringstream choices(item);
        for (std::string choice; std::getline(choices, choice, '|');) {
            std::istringstream words(choice);
            std::string name;
            words >> name;
            if (!name.empty())
                names.insert(name.substr(0, name.find(':')));
        }
    }
    return names;
}

// The value of `field` in the package's control data.
std::string control_field(const std::string& deb, const std::string& field, const std::string& cwd)
{
    RunResult r = run_program("/usr/bin/dpkg-deb", {"-f", deb, field}, cwd);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string value = r.out;
    while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
        value.pop_back();
    return value;
}

// The line of a `dpkg-deb -c` listing that names `path`, or "".
std::string listed(const std::string& listing, const std::string& path)
{
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
        if (line.size() > path.size() &&
            line.compare(line.size() - path.size(), path.size(), path) == 0 &&
            line[line.size() - path.size() - 1] == ' ')
            return line;
    return "";
}

// Packs this build into `out` as `make deb` does; the path of the package, or "" (a test
// failure) when none was made.
std::string packed_deb(const TempDir& out)
{
    RunResult packed = run_program(CPACK_PROGRAM,
                                   {"--config", std::string(FENDO_BUILD_DIR) + "/CPackConfig.cmake",
                                    "-G", "DEB", "-B", out.path()},
                                   out.path(), "", 240);
    EXPECT_EQ(packed.exit_code, 0) << packed.out << packed.err;
    for (const std::string& name : names_in(out.path()))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".deb") == 0)
            return out / name;
    ADD_FAILURE() << "no package made\n" << packed.out;
    return "";
}

TEST(DebianPackage, HoldsProgramsPagesExamplesAndDependsOnIsal)
{
    TempDir out;
    std::string deb = packed_deb(out);
    ASSERT_FALSE(deb.empty());

    RunResult contents = run_program("/usr/bin/dpkg-deb", {"-c", deb}, out.path());
    ASSERT_EQ(contents.exit_code, 0) << contents.err;
    for (const std::string& file : installed_files())
        EXPECT_NE(listed(contents.out, "./usr/" + file), "") << file << "\n" << contents.out;
    for (const std::string& program : installed_programs())
        EXPECT_EQ(listed(contents.out, "./usr/" + program).substr(0, 10), "-rwxr-xr-x")
            << contents.out;

    EXPECT_EQ(control_field(deb, "Package", out.path()), "fendo");
    EXPECT_EQ(control_field(deb, "Version", out.path()), FENDO_VERSION);
    std::string depends = control_field(deb, "Depends", out.path());
    std::set<std::string> packages = depended_packages(depends);
    EXPECT_TRUE(packages.count("libisal2")) << depends;
    // Every dependency is a package of this Debian: each is installed here, where the
    // programs were built and linked.
    for (const std::string& package : packages) {
        RunResult status =
            run_program("/usr/bin/dpkg-query", {"-W", "-f", "${Status}", package}, out.path());
        EXPECT_EQ(status.out, "install ok installed") << package << " of Depends: " << depends;
    }
}

// Debian's package checker finds no error and no warning in it (scripts/setup.sh installs
// lintian; the test is skipped where it is not installed).
TEST(DebianPackage, PassesLintian)
{
    const std::string lintian = "/usr/bin/lintian";
    if (!file_exists(lintian))
        GTEST_SKIP() << "lintian is not installed (scripts/setup.sh installs it)";
    TempDir out;
    std::string deb = packed_deb(out);
    ASSERT_FALSE(deb.empty());
    RunResult checked =
        run_program(lintian, {"--fail-on", "error,warning", deb}, out.path(), "", 240);
    EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out.find("E: "), std::string::npos) << checked.out;
    EXPECT_EQ(checked.out.find("W: "), std::string::npos) << checked.out;
}

}  // namespace
