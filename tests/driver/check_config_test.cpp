// Start-up checks of fendo against configurations made with fendocfg.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/run.h"
#include "support/temp_dir.h"

namespace {

// Each key ends in the four characters "_dir", which the constructor of StartupNode cuts off to
// name the directory: "tic_out_dir" gives "tic_out". A key with another ending would get a wrong
// name.
const char* const DIRECTORY_KEYS[] = {"tic_out_dir", "inbound_dir", "new_area_dir",
                                      "netmail_dir", "dupe_dir",    "holding_dir"};

// A node directory with every configured directory present, described in TOML.
class StartupNode {
public:
    StartupNode()
    {
        for (const char* key : DIRECTORY_KEYS) {
            std::string name = std::string(key).substr(0, std::string(key).size() - 4);
            dirs_[key] = name;
            std::filesystem::create_directory(dir_ / name);
        }
        // The outbound directory stays out of dirs_, since the [[domain]] table names it and not a
        // key of [config].
        std::filesystem::create_directory(dir_ / "out");
    }

    // The value goes into the TOML as it is, so a string must bring its own quotes. A key already
    // there, such as the default "akas", is replaced.
    void set(const std::string& key, const std::string& toml_value) { extra_[key] = toml_value; }
    // Only the setting changes and no directory is made, so a test can name one that is missing.
    // run() adds the single quotes, so the path must not hold one.
    void set_dir(const std::string& key, const std::string& path) { dirs_[key] = path; }
    void set_domains(const std::string& toml) { domains_ = toml; }

    // The configuration is written and built anew at each call, so a test can change settings or
    // directories between two runs of one node.
    RunResult run(const std::vector<std::string>& args = {"/NOMGR"})
    {
        std::string toml = "[config]\n";
        // Single quotes make a TOML literal string, in which a backslash stands for itself, as in
        // "Q:\".
        for (const auto& [key, path] : dirs_)
            toml += key + " = '" + path + "'\n";
        for (const auto& [key, value] : extra_)
            toml += key + " = " + value + "\n";
        // The domains come last: a key after a [[domain]] header would belong to that domain and
        // no longer to [config].
        toml += domains_;
        write_file(dir_ / "node.toml", toml);
        RunResult built = run_fendocfg({"build", "node.toml"}, dir_.path());
        // ASSERT_EQ returns without a value, so it cannot be used in a function that returns a
        // RunResult; after a failed build fendo is still run.
        EXPECT_EQ(built.exit_code, 0) << built.err;
        return run_fendo(args, dir_.path());
    }

    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::map<std::string, std::string> dirs_;
    std::map<std::string, std::string> extra_{{"akas", "['2:250/1@fidonet']"}};
    std::string domains_ = "[[domain]]\nname = 'fidonet'\nzone = 2\noutbound = 'out'\n";
};

std::string directory_error(const std::string& path)
{
    return "\nError opening directory : " + path + "\n\n";
}

TEST(StartupChecks, AcceptsAWholeConfiguration)
{
    StartupNode node;
    RunResult r = node.run();
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("Processing TK*.TIC files"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Processing netmail messages"), std::string::npos) << r.out;
}

TEST(StartupChecks, ManagerHeadingUnlessNomgr)
{
    StartupNode node;
    RunResult r = node.run({});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("Processing netmail messages"), std::string::npos) << r.out;
}

TEST(StartupChecks, WithoutConfigurationNoDirectoryIsChecked)
{
    TempDir dir;
    RunResult r = run_fendo({}, dir.path());
    EXPECT_EQ(r.exit_code, 10);
    // With position 0, rfind matches only at the very start of the output, so nothing may be
    // printed before the error.
    EXPECT_EQ(r.out.rfind("Error : fendo.cfg not found in ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find("Error opening directory"), std::string::npos) << r.out;
}

// Each directory is checked in its turn; the first missing one is named.
TEST(StartupChecks, EachMissingDirectoryStopsTheRun)
{
    for (const char* key : DIRECTORY_KEYS) {
        StartupNode node;
        node.set_dir(key, "missing");
        RunResult r = node.run();
        EXPECT_EQ(r.exit_code, 1) << key;
        EXPECT_EQ(r.out, directory_error("missing")) << key;
    }
}

TEST(StartupChecks, DirectoryNamesIgnoreCaseAndBackslashes)
{
    StartupNode node;
    std::filesystem::create_directories(node.dir() / "areas/new");
    node.set_dir("new_area_dir", "AREAS\\NEW");
    node.set_dir("inbound_dir", "INBOUND");
    RunResult r = node.run();
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

TEST(StartupChecks, DriveRootIsAcceptedWithoutSearch)
{
    StartupNode node;
    node.set_dir("new_area_dir", "Q:\\");
    RunResult r = node.run();
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

// Paths that name no usable directory, though something may stand there.
TEST(StartupChecks, PathsThatAreNoDirectoryStopTheRun)
{
    struct Case {
        const char* key;
        const char* path;
        const char* shown;  // the path in the message, a '\' shown as '/'
    };
    // An empty path, an existing directory named with a backslash at its end, and a plain file.
    for (const Case& c : {Case{"holding_dir", "", ""}, Case{"dupe_dir", "dupe\\", "dupe/"},
                          Case{"dupe_dir", "afile", "afile"}}) {
        StartupNode node;
        write_file(node.dir() / "afile", "x");
        node.set_dir(c.key, c.path);
        RunResult r = node.run();
        EXPECT_EQ(r.exit_code, 1) << c.path;
        EXPECT_EQ(r.out, directory_error(c.shown)) << c.path;
    }
}

TEST(StartupChecks, NoAddressStopsTheRun)
{
    StartupNode node;
    node.set("akas", "[]");
    RunResult r = node.run();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "\nError - No system addresses defined\n\n");
}

TEST(StartupChecks, FlowFilesNeedDomains)
{
    StartupNode node;
    node.set_domains("");
    RunResult r = node.run();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "\nError - Domains MUST be defined under Binkley\n\n");
}

TEST(StartupChecks, NetmailAttachesNeedNoDomains)
{
    StartupNode node;
    node.set_domains("");
    node.set("outbound_type", "2");
    RunResult r = node.run();
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

TEST(StartupChecks, FurtherDomainsUseTheZoneAsExtension)
{
    StartupNode node;
    // The first domain uses "out" itself; the others add their zone as three hexadecimal digits,
    // so zone 3 gives "out.003" and zone 300, which is 0x12c, gives "out.12c".
    node.set_domains(
        "[[domain]]\nname = 'fidonet'\nzone = 2\noutbound = 'out'\n"
        "[[domain]]\nname = 'othernet'\nzone = 3\noutbound = 'out'\n"
        "[[domain]]\nname = 'bignet'\nzone = 300\noutbound = 'out'\n");
    RunResult r = node.run();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, directory_error("out.003"));

    std::filesystem::create_directory(node.dir() / "out.003");
    r = node.run();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, directory_error("out.12c"));

    // Made in upper case, though the message named it in lower case: the extension is found in any
    // case too.
    std::filesystem::create_directory(node.dir() / "OUT.12C");
    r = node.run();
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

TEST(StartupChecks, UnchangedAreasAreNotRewritten)
{
    StartupNode node;
    RunResult r = node.run();
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::string are = node.dir() / "fendo.are";
    auto before = std::filesystem::last_write_time(are);
    std::string bytes = read_file(are);
    // Set back by an hour, the time would show a rewrite even if both runs fell within one tick of
    // the file system's clock.
    std::filesystem::last_write_time(are, before - std::chrono::hours(1));
    // Called directly, because node.run() would also build the configuration again, and only
    // fendo's own effect on the file is wanted here.
    r = run_fendo({"/NOMGR"}, node.dir().path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(std::filesystem::last_write_time(are), before - std::chrono::hours(1));
    EXPECT_EQ(read_file(are), bytes);
}

}  // namespace
