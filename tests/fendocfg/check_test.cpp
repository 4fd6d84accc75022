// fendocfg check: one line for each fault of a node, with what to change; exit code 0 when
// there is none, 1 when it warned, 2 when the files cannot be read.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "fendocfg_fixture.h"

namespace fs = std::filesystem;

namespace {

// A node that check finds clean: paths in other letter cases and with '\' as fendo finds
// them, a password of exactly the 9 characters a TIC holds, and a pass-through area whose
// directory (never used) neither exists nor differs from another area's.
const std::string CLEAN_NODE = R"([config]
akas = ["2:250/1@fidonet"]
tic_out_dir = "TIC_OUT"
inbound_dir = "inbound"
new_area_dir = "Areas"
netmail_dir = "netmail"
dupe_dir = "dupes"
holding_dir = "hold"
log_path = "fendo.log"
unknown_reply_file = "fenunkn.txt"
password_reply_file = '.\FENPASS.TXT'
help_reply_file = "FENHELP.TXT"

[[report]]
enabled = true
template = "NEWFILES.TPL"

[[report]]
enabled = false
template = "NOWHERE.TPL"

[[domain]]
name = "fidonet"
zone = 2
outbound = "outbound"

[[area]]
name = "MISC"
directory = 'areas\MISC'

[[area]]
name = "PASS"
directory = "areas/nowhere"
passthru = true

[[area]]
name = "PASS2"
directory = "areas/misc"
passthru = true

[[node]]
address = "2:250/2@fidonet"
password = "NINECHARS"
)";

// Spelt in lower case on disk, while CLEAN_NODE writes "TIC_OUT", "Areas" and 'areas\MISC', so the
// clean run passes only when the check finds directories in another letter case. The pass-through
// directory "areas/nowhere" is left out on purpose.
const char* const NODE_DIRS[] = {"tic_out", "inbound", "areas", "areas/misc",
                                 "netmail", "dupes",   "hold",  "outbound"};
// In capitals on disk, while CLEAN_NODE also asks for "fenunkn.txt". ExampleNodeIsClean copies the
// same four names from the examples directory.
const char* const NODE_TEXTS[] = {"FENUNKN.TXT", "FENPASS.TXT", "FENHELP.TXT", "NEWFILES.TPL"};

// CLEAN_NODE built in a fresh directory with its directories and texts.
class CheckNode {
public:
    // Makes directories and texts only. The database files come from build(), which has to run
    // before check().
    CheckNode()
    {
        // create_directories also makes parents, and does not mind "areas" being there already
        // when "areas/misc" follows it.
        for (const char* d : NODE_DIRS)
            fs::create_directories(dir / d);
        for (const char* text : NODE_TEXTS)
            write_file(dir / text, "a text\n");
    }
    // Builds `toml` into the node; the test stops when fendocfg build refuses it.
    void build(const std::string& toml)
    {
        // The databases land next to the directories made above, because build_node runs fendocfg
        // inside the node directory.
        RunResult built = build_node(dir.path(), toml);
        ASSERT_EQ(built.exit_code, 0) << built.err;
    }
    // Runs in the node directory, so the relative paths of CLEAN_NODE resolve there without -C.
    RunResult check() const { return run_fendocfg({"check"}, dir.path()); }
    // The node directory as the file system names it (the check shows absolute paths so).
    std::string real() const { return fs::canonical(dir.path()).string(); }

    // Public because tests change the node between build() and check(): they add links, remove
    // texts, mount file systems or damage databases.
    TempDir dir;
};

// CLEAN_NODE with each `from` replaced by its `to` and `more` appended.
std::string edited(const std::vector<std::pair<std::string, std::string>>& edits,
                   const std::string& more)
{
    // Works on a copy and applies the edits in order, each to the result of the one before.
    std::string toml = CLEAN_NODE;
    for (const auto& [from, to] : edits) {
        // Only the first occurrence is replaced, so `from` must be long enough to hit the intended
        // line. "[[area]]\nname = \"PASS\"\n" with its closing quote, for instance, picks area
        // PASS and not PASS2.
        std::size_t at = toml.find(from);
        // EXPECT and not ASSERT, since ASSERT needs a function that returns void. An edit that no
        // longer matches CLEAN_NODE thus fails the test instead of quietly testing the clean node.
        EXPECT_NE(at, std::string::npos) << from;
        // std::string::replace throws out_of_range when given npos.
        if (at != std::string::npos)
            toml.replace(at, from.size(), to);
    }
    // The text goes after the [[node]] table that ends CLEAN_NODE, so `more` has to open with a
    // table header of its own, or its keys would belong to that node.
    return toml + more;
}

// Puts the real node path into an expected line. It replaces every {node}, as the domain warnings
// name the directory several times.
std::string with_node_dir(const std::string& text, const std::string& node)
{
    // The braces are escaped because a bare { starts a repeat count in a regular expression.
    // `node` serves as the replacement format, where $ has a special meaning, so the path must not
    // contain one.
    return std::regex_replace(text, std::regex("\\{node\\}"), node);
}

// One row of FAULTS: how to spoil the clean node and what the check must then print.
// WarnsOnceWithTheFix builds the edited node, runs `prepare` and compares the whole output with
// `lines`.
struct Fault {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;  // on CLEAN_NODE
    std::string more;                                        // tables appended
    // May be null when the edits alone make the fault.
    std::function<void(const TempDir&)> prepare;             // after the build
    // In the order printed and without line ends. The test adds the "\n" and compares everything
    // at once, so a line too many fails as surely as a missing one.
    std::vector<std::string> lines;  // every line printed; {node} is the node directory
};

// Keeps the `prepare` lambdas to one line. Parents are made as needed, and a directory that is
// already there is no error.
void mkdir_in(const TempDir& dir, const std::string& name)
{
    fs::create_directories(dir / name);
}

// Zone 44 is 2c in hexadecimal, hence the directory "other.02c" in the expected lines. This
// constant and CLEAN_NODE must stay above FAULTS: objects of one source file are initialised from
// top to bottom, and FAULTS copies this string.
const std::string OTHERNET = "[[domain]]\nname = \"othernet\"\nzone = 44\noutbound = \"other\"\n";

// Zones appear as three hexadecimal digits: 2 gives .002, 3 gives .003 and 44 gives .02c. Point
// directories are built from net and node: for 2:250/1.7, net 250 is 00fa and node 1 is 0001, so
// 00fa0001.pnt. In that row the point is connected to both MISC and PASS but is reported once,
// under MISC; 2:250/2 is no point and needs no directory. Rows whose `prepare` makes a later
// domain's outbound do so to keep the "does not exist" line out, which later_zone_outbound_missing
// shows together with the binkd one.
const Fault FAULTS[] = {
    {"config_dir_missing",
     {{"inbound_dir = \"inbound\"", "inbound_dir = \"nowhere\""}},
     "",
     nullptr,
     {"warning: config.inbound_dir \"nowhere\" does not exist: create it or change the path"}},
    {"config_dir_not_set",
     {{"holding_dir = \"hold\"", "holding_dir = \"\""}},
     "",
     nullptr,
     {"warning: config.holding_dir is not set: set it to a directory fendo may write to"}},
    {"config_dir_ends_in_separator",
     {{"dupe_dir = \"dupes\"", "dupe_dir = 'dupes\\'"}},
     "",
     nullptr,
     {"warning: config.dupe_dir \"dupes/\" ends in a separator, which fendo does not take as a "
      "directory: remove the separator at the end"}},
    {"config_dir_is_a_file",
     {{"netmail_dir = \"netmail\"", "netmail_dir = \"FENHELP.TXT\""}},
     "",
     nullptr,
     {"warning: config.netmail_dir \"FENHELP.TXT\" is not a directory: change the path"}},
    {"config_dir_broken_link",
     {{"new_area_dir = \"Areas\"", "new_area_dir = \"gone\""}},
     "",
     [](const TempDir& d) { fs::create_directory_symlink(d / "nothing", d / "gone"); },
     {"warning: config.new_area_dir \"gone\" is a link to nothing: mend the link or change the "
      "path"}},
    {"log_directory_missing",
     {{"log_path = \"fendo.log\"", "log_path = \"logs/fendo.log\""}},
     "",
     nullptr,
     {"warning: config.log_path \"logs/fendo.log\" is in a directory that does not exist: "
      "create it or change the path"}},
    {"log_is_a_directory",
     {{"log_path = \"fendo.log\"", "log_path = \"hold\""}},
     "",
     nullptr,
     {"warning: config.log_path \"hold\" is not a regular file: change the path"}},
    {"no_address",
     {{"akas = [\"2:250/1@fidonet\"]", "akas = []"}},
     "",
     nullptr,
     {"warning: config.akas is empty: give the node's addresses, the main one first"}},
    {"flow_files_without_domain",
     {{"[[domain]]\nname = \"fidonet\"\nzone = 2\noutbound = \"outbound\"\n", ""}},
     "",
     nullptr,
     {"warning: config.outbound_type is 1 (flow files) but there is no [[domain]]: add one with "
      "the main zone and its outbound directory"}},
    {"main_outbound_missing",
     {{"outbound = \"outbound\"", "outbound = \"out\""}},
     "",
     nullptr,
     {"warning: domain fidonet (zone 2) outbound \"out\" does not exist: create it or change "
      "the path"}},
    // binkd reads a later domain's zone from the plain directory; Fendo writes "<outbound>.ZZZ".
    {"later_domain_own_outbound",
     {},
     OTHERNET,
     [](const TempDir& d) { mkdir_in(d, "other.02c"); },
     {"warning: domain othernet (zone 44): Fendo writes its flow files to \"{node}/other.02c\", "
      "but \"domain othernet {node}/other 44\" in binkd.conf serves that zone from "
      "\"{node}/other\": write \"domain othernet {node}/other 2\" there"}},
    {"later_domain_main_outbound",
     {},
     "[[domain]]\nname = \"fido44\"\nzone = 44\noutbound = 'OUTBOUND'\n",
     [](const TempDir& d) { mkdir_in(d, "outbound.02c"); },
     {"warning: domain fido44 (zone 44): Fendo writes its flow files to "
      "\"{node}/outbound.02c\", but \"domain fido44 {node}/outbound 44\" in binkd.conf serves "
      "that zone from \"{node}/outbound\": write \"domain fido44 alias-for fidonet\" there"}},
    {"later_domain_in_main_zone",
     {},
     "[[domain]]\nname = \"samezone\"\nzone = 2\noutbound = \"other\"\n",
     [](const TempDir& d) { mkdir_in(d, "other.002"); },
     {"warning: domain samezone (zone 2): Fendo writes its flow files to \"{node}/outbound\", "
      "but \"domain samezone {node}/other 2\" in binkd.conf serves that zone from "
      "\"{node}/other\": write \"domain samezone alias-for fidonet\" there"}},
    {"later_record_of_main_domain",
     {},
     "[[domain]]\nname = \"fidonet\"\nzone = 3\noutbound = \"other\"\n",
     [](const TempDir& d) { mkdir_in(d, "other.003"); },
     {"warning: domain fidonet (zone 3): Fendo writes its flow files to \"{node}/other.003\", "
      "but \"domain fidonet {node}/outbound 2\" in binkd.conf serves that zone from "
      "\"{node}/outbound.003\": give this record the outbound of the first domain record, "
      "\"outbound\""}},
    {"later_zone_outbound_missing",
     {},
     OTHERNET,
     nullptr,
     {"warning: domain othernet (zone 44) outbound \"other.02c\" does not exist: create it or "
      "change the path",
      "warning: domain othernet (zone 44): Fendo writes its flow files to \"{node}/other.02c\", "
      "but \"domain othernet {node}/other 44\" in binkd.conf serves that zone from "
      "\"{node}/other\": write \"domain othernet {node}/other 2\" there"}},
    {"domain_name_in_capitals",
     {},
     "[[domain]]\nname = \"OtherNet\"\nzone = 44\noutbound = \"other\"\n",
     [](const TempDir& d) { mkdir_in(d, "other.02c"); },
     {"warning: domain OtherNet: addresses hold their domain in lower case, so fendo never "
      "takes this record for theirs: write the name in lower case"}},
    {"area_dir_missing",
     {},
     "[[area]]\nname = \"NEWS\"\ndirectory = \"areas/news\"\n",
     nullptr,
     {"warning: area NEWS directory \"areas/news\" does not exist: create it or change the "
      "path"}},
    {"area_without_dir",
     {},
     "[[area]]\nname = \"NEWS\"\n",
     nullptr,
     {"warning: area NEWS has no directory: set one (fendo would store its files in the node "
      "directory)"}},
    {"area_dir_shared_in_other_case",
     {},
     "[[area]]\nname = \"NEWS\"\ndirectory = \"AREAS/Misc/\"\n",
     nullptr,
     {"warning: areas MISC (\"areas/MISC\") and NEWS (\"AREAS/Misc/\") share one directory: "
      "give each area a directory of its own"}},
    {"area_dir_shared_through_link",
     {},
     "[[area]]\nname = \"NEWS\"\ndirectory = \"areas/link\"\n",
     [](const TempDir& d) { fs::create_directory_symlink("misc", d / "areas/link"); },
     {"warning: areas MISC (\"areas/MISC\") and NEWS (\"areas/link\") share one directory: "
      "give each area a directory of its own"}},
    // Not made yet: the DOS layer makes the first and finds it again for the second.
    {"area_dir_shared_before_it_exists",
     {},
     "[[area]]\nname = \"NEW1\"\ndirectory = \"areas/new\"\n"
     "[[area]]\nname = \"NEW2\"\ndirectory = \"Areas/NEW\"\n",
     nullptr,
     {"warning: area NEW1 directory \"areas/new\" does not exist: create it or change the path",
      "warning: area NEW2 directory \"Areas/NEW\" does not exist: create it or change the path",
      "warning: areas NEW1 (\"areas/new\") and NEW2 (\"Areas/NEW\") share one directory: give "
      "each area a directory of its own"}},
    {"password_too_long",
     {{"password = \"NINECHARS\"", "password = \"TENCHARS10\""}},
     "",
     nullptr,
     {"warning: node 2:250/2@fidonet password has 10 characters, but a TIC's Pw field holds 9, "
      "so no TIC from it can match: shorten it to 9 characters or fewer, here and at the "
      "link"}},
    {"reply_file_missing",
     {},
     "",
     [](const TempDir& d) { fs::remove(d / "FENPASS.TXT"); },
     {"warning: config.password_reply_file \"./FENPASS.TXT\" does not exist: create it or "
      "change the path"}},
    {"reply_file_not_set",
     {{"help_reply_file = \"FENHELP.TXT\"", "help_reply_file = \"\""}},
     "",
     nullptr,
     {"warning: config.help_reply_file is not set: name the text file"}},
    {"template_missing",
     {{"template = \"NEWFILES.TPL\"", "template = \"MISSING.TPL\""}},
     "",
     nullptr,
     {"warning: report 0 template \"MISSING.TPL\" does not exist: create it or change the "
      "path"}},
    {"template_is_a_directory",
     {{"template = \"NEWFILES.TPL\"", "template = \"hold\""}},
     "",
     nullptr,
     {"warning: report 0 template \"hold\" is not a regular file: change the path"}},
    {"point_directory_missing",
     {{"directory = 'areas\\MISC'",
       "directory = 'areas\\MISC'\nconnected = [\"2:250/1.7\", \"2:250/2\", \"2:250/3.1\"]"},
      {"[[area]]\nname = \"PASS\"\n", "[[area]]\nname = \"PASS\"\nconnected = [\"2:250/1.7\"]\n"}},
     "",
     // The directory of 2:250/3.1 is there in another letter case.
     [](const TempDir& d) { mkdir_in(d, "outbound/00FA0003.PNT"); },
     {"warning: point 2:250/1.7 (connected to area MISC) has no directory "
      "\"{node}/outbound/00fa0001.pnt\": create it (fendo also creates it with the first file "
      "it sends to the point)"}},
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Fault.
// With it a failure shows the row's name instead of the raw bytes of the struct.
void PrintTo(const Fault& fault, std::ostream* os)
{
    *os << fault.name;
}

// Has no state of its own; the node is built inside the test body, so rows cannot affect one
// another.
class CheckFault : public testing::TestWithParam<Fault> {};

}  // namespace

// The base of the FAULTS rows: a warning that CLEAN_NODE itself gave would turn up in their output
// as well.
TEST(Check, CleanNodePassesAndSaysSo)
{
    CheckNode node;
    node.build(CLEAN_NODE);
    RunResult run = node.check();
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "fendocfg check: no problems found\n");
    EXPECT_EQ(run.err, "");
}

// The same two faults give warnings with flow files, as the rows main_outbound_missing and
// later_zone_outbound_missing show. With outbound_type 2 the check must stay silent about both.
TEST(Check, AttachOutboundLooksAtNoDomain)
{
    CheckNode node;
    // CLEAN_NODE does not set outbound_type, so the key is inserted right under the [config]
    // header. The main outbound then points nowhere, and OTHERNET brings a later domain without a
    // directory.
    node.build(edited({{"[config]\n", "[config]\noutbound_type = 2\n"},
                       {"outbound = \"outbound\"", "outbound = \"nowhere\""}},
                      OTHERNET));
    RunResult run = node.check();
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
}

// Order matters here: build the edited node, spoil the directories, then check.
TEST_P(CheckFault, WarnsOnceWithTheFix)
{
    const Fault& fault = GetParam();
    CheckNode node;
    node.build(edited(fault.edits, fault.more));
    // Calling an empty std::function throws bad_function_call, and many rows pass nullptr.
    if (fault.prepare)
        fault.prepare(node.dir);
    RunResult run = node.check();
    // Exit code 1 tells a finished check with warnings from code 2, files that could not be read.
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    std::string expected;
    // The check prints absolute paths in canonical form, so {node} becomes real() and not the path
    // TempDir gives, which may lead through a link.
    for (const std::string& line : fault.lines)
        expected += with_node_dir(line, node.real()) + "\n";
    EXPECT_EQ(run.out, expected);
    // Warnings are the command's result and go to standard output; standard error stays empty.
    EXPECT_EQ(run.err, "");
}

// The generator appends the row's name, giving for instance
// Faults/CheckFault.WarnsOnceWithTheFix/password_too_long, so that a single row can be run with a
// filter.
INSTANTIATE_TEST_SUITE_P(Faults, CheckFault, testing::ValuesIn(FAULTS),
                         [](const auto& info) { return std::string(info.param.name); });

// The example node, made as scripts/demo.sh makes it: every directory its files name, and the
// texts it names copied beside them.
TEST(Check, ExampleNodeIsClean)
{
    // Starts from an empty directory and not from CheckNode, whose ready-made directories could
    // hide one that the example needs.
    TempDir dir;
    RunResult built = run_fendocfg({"build", example_toml()}, dir.path());
    ASSERT_EQ(built.exit_code, 0) << built.err;
    // The directories are taken from the dump of the built databases, so the test follows the
    // example when its paths change.
    RunResult dump = dump_node(dir.path());
    ASSERT_EQ(dump.exit_code, 0) << dump.err;
    // Group 1 is the end of the key and group 2 the quoted value. `inbound_dir = "in"` gives "in";
    // `outbound_type = 1` does not match, because "=" must follow "outbound" after spaces at most.
    // A value needs at least one character, so directories that are not set are skipped.
    std::regex dir_key("^[a-z_]*(_dir|directory|outbound) *= *['\"]([^'\"]+)['\"]");
    for (const std::string& line : split_lines(dump.out, "\n")) {
        std::smatch match;
        if (std::regex_search(line, match, dir_key))
            fs::create_directories(dir / match[2].str());
    }
    // copy_file throws when a source is missing, so a text removed from the examples fails the
    // test here.
    for (const char* text : NODE_TEXTS)
        fs::copy_file(std::string(FENDO_SOURCE_DIR) + "/examples/" + text, dir / text);

    // Run from "/" so that the node's relative paths are found only if -C takes effect.
    RunResult run = run_fendocfg({"check", "-C", dir.path()}, "/");
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "fendocfg check: no problems found\n");
}

// A directory the user may not write to: the check runs as nobody when the test runs as root.
TEST(Check, DirectoryTheUserCannotWrite)
{
    // Takes a clean node and removes write permission from one directory, so exactly one warning
    // may follow.
    CheckNode node;
    node.build(CLEAN_NODE);
    // The usual number of the user nobody on Linux, used below as the group number too.
    constexpr uid_t NOBODY = 65534;
    // Root may write regardless of the permission bits, so under root the check has to run as
    // another user to meet the fault.
    bool as_root = geteuid() == 0;
    if (as_root) {
        // Everything goes to nobody first: the check must be able to read the databases and write
        // to the other directories, or these would give warnings too. lchown changes a link itself
        // and not its target.
        for (const auto& entry : fs::recursive_directory_iterator(node.dir.path()))
            ASSERT_EQ(lchown(entry.path().c_str(), NOBODY, NOBODY), 0);
        // The iterator yields what lies in the directory but not the directory itself.
        ASSERT_EQ(lchown(node.dir.path().c_str(), NOBODY, NOBODY), 0);
        // Back to root, so that nobody comes under the permission bits for others.
        ASSERT_EQ(chown((node.dir / "tic_out").c_str(), 0, 0), 0);
    }
    // Read and enter for everyone, write for no one. This fits both cases: an ordinary user is the
    // owner here, while nobody counts as others.
    fs::permissions(node.dir / "tic_out", fs::perms::owner_read | fs::perms::owner_exec |
                                              fs::perms::group_read | fs::perms::group_exec |
                                              fs::perms::others_read | fs::perms::others_exec);
    // setpriv sets both real and effective ids, and --clear-groups drops root's supplementary
    // groups, so that no right of root's is left to the check.
    RunResult run =
        as_root
            ? run_program("/usr/bin/setpriv",
                          {"--reuid=" + std::to_string(NOBODY), "--regid=" + std::to_string(NOBODY),
                           "--clear-groups", FENDOCFG_BINARY, "check"},
                          node.dir.path())
            : node.check();
    // The warning names the user the check ran as: nobody under root, otherwise the one running
    // the test.
    std::string user = as_root ? "nobody" : getpwuid(getuid())->pw_name;
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    // The path is shown as the configuration spells it, "TIC_OUT", though the directory on disk is
    // "tic_out".
    EXPECT_EQ(run.out, "warning: config.tic_out_dir \"TIC_OUT\" cannot be written by " + user +
                           " (Permission denied): let " + user +
                           " write to it, or change the path\n");
}

namespace {

// A FAT image made in `image` and mounted at `dir` as `type` ("msdos" holds 8.3 names,
// "vfat" long ones), unmounted when it goes away. Where that cannot be done (not root, no
// mkfs.fat, no loop device or FAT in the kernel), nothing is mounted and `why_not` says why.
class FatMount {
public:
    // Each step that fails sets `why_not` and returns with `mounted_` still false. The caller must
    // look at `why_not` before using `dir`, which may then be an ordinary directory or not exist.
    FatMount(const std::string& image, const std::string& dir, const std::string& type) : dir_(dir)
    {
        const std::string mkfs = "/usr/sbin/mkfs.fat";
        if (geteuid() != 0) {
            why_not = "mounting an image needs root";
            return;
        }
        if (!fs::exists(mkfs)) {
            why_not = mkfs + " (dosfstools) is not installed";
            return;
        }
        // -C creates the image file itself, and 1024 is its size in blocks of 1 KiB, so 1 MiB.
        RunResult made = run_program(mkfs, {"-C", image, "1024"}, "/");
        if (made.exit_code != 0) {
            why_not = mkfs + " cannot make an image here: " + made.err;
            return;
        }
        // The mount point has to exist before mount is called.
        fs::create_directory(dir);
        // The loop option attaches the image file to a loop device, as mount needs a block device
        // for it.
        RunResult mounted =
            run_program("/usr/bin/mount", {"-o", "loop", "-t", type, image, dir}, "/");
        if (mounted.exit_code != 0) {
            why_not = "cannot mount a " + type + " image here: " + mounted.err;
            return;
        }
        // Set last, so that the destructor unmounts only what was really mounted.
        mounted_ = true;
    }
    // Runs when the scope ends, also after a failed ASSERT or a skip, so no mount is left behind
    // by those.
    ~FatMount()
    {
        if (mounted_) {
            // EXPECT, because a destructor cannot hold the ASSERT macros. errno still tells why
            // umount failed.
            EXPECT_EQ(umount(dir_.c_str()), 0) << std::strerror(errno);
        }
    }
    // A copy would unmount the same directory a second time.
    FatMount(const FatMount&) = delete;
    FatMount& operator=(const FatMount&) = delete;

    // Empty means the file system is mounted.
    std::string why_not;

private:
    // Kept because the destructor needs the mount point.
    std::string dir_;
    bool mounted_ = false;
};

}  // namespace

// holding_dir and an area's directory on a FAT file system: on msdos, which holds 8.3 names,
// one warning names both; vfat holds long names.
TEST(Check, DirectoriesOnFat)
{
    struct Fat {
        const char* type;
        // Whether the type's name limit is below 255, and so whether a warning is expected.
        bool short_names;
    };
    // The two types differ only in the names they hold, so vfat shows that the warning comes from
    // the name length and not from FAT as such.
    for (const Fat& fat : {Fat{"msdos", true}, Fat{"vfat", false}}) {
        SCOPED_TRACE(fat.type);
        CheckNode node;
        // Both directories lie below "dos", which is still missing here and becomes the mount
        // point next.
        node.build(edited({{"holding_dir = \"hold\"", "holding_dir = \"dos/hold\""}},
                          "[[area]]\nname = \"NEWS\"\ndirectory = \"dos/news\"\n"));
        // Declared after `node`, so it is destroyed before it: the file system is unmounted before
        // the node's directory goes.
        FatMount mount(node.dir / "dos.img", node.dir / "dos", fat.type);
        // GTEST_SKIP returns from the test, so the rest runs only on a mounted file system.
        if (!mount.why_not.empty())
            GTEST_SKIP() << mount.why_not;
        // Made after mounting, since a mount hides whatever its directory held before.
        mkdir_in(node.dir, "dos/hold");
        mkdir_in(node.dir, "dos/news");
        struct statvfs vfs;
        // Asks the file system for its limit, so the expected text below uses the real number
        // instead of a fixed one.
        ASSERT_EQ(statvfs((node.dir / "dos").c_str(), &vfs), 0);
        // Makes sure the mounted type behaves as its row claims before the check is judged by it.
        ASSERT_EQ(vfs.f_namemax < 255, fat.short_names) << vfs.f_namemax;

        RunResult run = node.check();
        EXPECT_EQ(run.exit_code, fat.short_names ? 1 : 0) << run.out << run.err;
        // One line for both directories, with config.holding_dir before the area, and the mount
        // point in canonical form as real() gives it.
        EXPECT_EQ(run.out,
                  fat.short_names
                      ? "warning: config.holding_dir \"dos/hold\" and area NEWS directory "
                        "\"dos/news\" lie on a file system (\"" +
                            node.real() + "/dos\") that holds names of at most " +
                            std::to_string(vfs.f_namemax) +
                            " characters, but fendo places files under names of up to 255: "
                            "move them to a file system with long names, or change the paths\n"
                      : "fendocfg check: no problems found\n");
    }
}

// Files fendo cannot run on: one line on standard error, nothing on standard output.
TEST(Check, FilesThatCannotBeRead)
{
    // `spoil` damages a clean, built node; `message` is what must follow "fendocfg check: " on
    // standard error.
    struct Unreadable {
        const char* name;
        std::function<void(const TempDir&)> spoil;
        std::string message;
    };
    // The cases cover a missing file, files too short for their first record, another revision, a
    // cut inside a later record and a directory in a file's place. In the two short ones the
    // damaged record is the first, hence "byte 0".
    const Unreadable cases[] = {
        {"no configuration", [](const TempDir& d) { fs::remove(d / "fendo.cfg"); },
         "fendo.cfg is missing: write it with fendocfg build"},
        {"short configuration",
         [](const TempDir& d) { write_file(d / "fendo.cfg", std::string(100, '\0')); },
         "Error : fendo.cfg is damaged: it ends inside the record at byte 0; nothing was changed"},
        {"other version",
         [](const TempDir& d) {
             // Only the revision byte changes, so the file keeps its right length and the version
             // alone is at fault.
             std::string cfg = read_file(d / "fendo.cfg");
             cfg[2] = 2;  // cfg_revision
             write_file(d / "fendo.cfg", cfg);
         },
         "Configuration files appear to be for wrong version. (fendo.cfg is of version 1 "
         "revision 2, Fendo reads version 1 revision 3)"},
        {"areas cut", [](const TempDir& d) { write_file(d / "fendo.are", std::string(300, 'A')); },
         "Error : fendo.are is damaged: it ends inside the record at byte 0; nothing was "
         "changed"},
        {"configuration cut in its domain list",
         [](const TempDir& d) {
             // Two bytes off the end leave the domain record incomplete. The message gives the
             // start of that record, 5443 + 1 + 20 + 1 = 5465, and not the place of the cut.
             std::string cfg = read_file(d / "fendo.cfg");
             write_file(d / "fendo.cfg", cfg.substr(0, cfg.size() - 2));
         },
         // The record, one AKA after its marker, the list's end: the domain record starts there.
         "Error : fendo.cfg is damaged: it ends inside the record at byte " +
             std::to_string(5443 + 1 + 20 + 1) + "; nothing was changed"},
        {"nodes a directory",
         [](const TempDir& d) {
             // The file has to go first, as a directory cannot be made under a name that a file
             // holds.
             fs::remove(d / "fendo.nod");
             fs::create_directory(d / "fendo.nod");
         },
         "Error : fendo.nod is not a regular file but a directory; nothing was changed"},
    };
    for (const Unreadable& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh node for each case, so that the damage of one does not reach the next.
        CheckNode node;
        node.build(CLEAN_NODE);
        // After the build, which writes the very files that are damaged here.
        c.spoil(node.dir);
        RunResult run = node.check();
        EXPECT_EQ(run.exit_code, 2);
        // Nothing on standard output: no warnings, and above all no "no problems found".
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "fendocfg check: " + c.message + "\n");
    }
}

TEST(Check, DirectoryThatIsNotThere)
{
    TempDir dir;
    // "nowhere" is never made inside the fresh directory, so entering it must fail.
    RunResult run = run_fendocfg({"check", "-C", dir / "nowhere"}, "/");
    EXPECT_EQ(run.exit_code, 2);
    // The message repeats the path as it was given to -C and adds the system's reason.
    EXPECT_EQ(run.err,
              "fendocfg check: cannot enter " + dir / "nowhere" + " (No such file or directory)\n");
}
