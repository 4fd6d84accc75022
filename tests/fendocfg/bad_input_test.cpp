// Bad node descriptions: one message naming file, line and key, exit code 2, nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "fendocfg_fixture.h"
#include "version.h"

namespace {

// One faulty description and the message it must give. The members are plain pointers to literals,
// so the table needs no construction of strings.
struct BadInput {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores. It also picks out the row whose texts are built at run time.
    const char* name;
    const char* toml;
    const char* message;  // the whole line on stderr; for syntax errors its beginning
    // Rows that leave this out are compared to the last character.
    bool prefix = false;
};

// Some rows pin down rules that are easy to miss. AKAs with the same numbers may differ in domain,
// so @aa and @bb stand side by side, but one without a domain clashes with any of them. Connected
// systems and nodes are matched by numbers alone, so @fidonet and @othernet clash. Raw bytes must
// end within the record: 2 bytes at 285 would need 287 of 286 bytes, and in the config record of
// 2043 bytes the last usable offset is 2042.
const BadInput BAD_INPUTS[] = {
    {"syntax", "[config\n", "node.toml:1: ", true},
    {"unknown_key", "[config]\ncolour = 1\n", "node.toml:2: config.colour: unknown key"},
    {"unknown_table", "[colour]\n", "node.toml:1: colour: unknown key"},
    {"config_not_a_table", "config = 1\n",
     "node.toml:1: config: expected a table ([config]), not an integer"},
    {"area_not_an_array", "[area]\nname = \"A\"\n",
     "node.toml:1: area: expected [[area]] tables, not a table"},
    {"flag_type", "[[area]]\nname = \"A\"\npassthru = \"yes\"\n",
     "node.toml:3: area.passthru: expected true or false (or a number from 0 to 255), not a "
     "string"},
    {"number_type", "[config]\noutbound_type = true\n",
     "node.toml:2: config.outbound_type: expected a number from 0 to 255, not a boolean"},
    {"float", "[[domain]]\nzone = 2.5\n",
     "node.toml:2: domain.zone: expected a number from -32768 to 32767, not a floating-point "
     "number"},
    {"string_type", "[[node]]\naddress = \"1:1/1\"\npassword = 7\n",
     "node.toml:3: node.password: expected a string, not an integer"},
    {"byte_range", "[config]\nbbs_type = 256\n",
     "node.toml:2: config.bbs_type: 256 is out of range (0 to 255)"},
    {"int16_range", "[[area]]\nname = \"A\"\ndupe_max_count = 40000\n",
     "node.toml:3: area.dupe_max_count: 40000 is out of range (-32768 to 32767)"},
    {"too_long", "[[area]]\nname = \"ABCDEFGHIJKLMNOPQRSTU\"\n",
     "node.toml:2: area.name: \"ABCDEFGHIJKLMNOPQRSTU\" is longer than 20 characters"},
    {"too_long_path", nullptr, nullptr},  // built at run time by toml_of and message_of
    {"letter_too_long", "[[area]]\nname = \"A\"\ngroup = \"AB\"\n",
     "node.toml:3: area.group: \"AB\" is longer than 1 character"},
    {"flavour_too_long", "[config]\ndefault_flavour = \"HC\"\n",
     "node.toml:2: config.default_flavour: \"HC\" is longer than 1 character"},
    {"nul", "[[area]]\nname = \"A\"\ndescription = \"a\\u0000b\"\n",
     "node.toml:3: area.description: \"a\\u0000b\" holds a NUL character"},
    {"levels_too_many", "[config]\nlog_levels = [1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]\n",
     "node.toml:2: config.log_levels: has 21 elements, at most 20"},
    {"levels_element", "[config]\nlog_levels = [1,\n\"on\"]\n",
     "node.toml:3: config.log_levels[1]: expected true or false (or a number from 0 to 255), "
     "not a string"},
    {"bad_address", "[[node]]\naddress = \"2:250\"\n",
     "node.toml:2: node.address: \"2:250\" is not an address"},
    {"bad_aka", "[config]\nakas = [\"2:250/1\",\n  \"250/2\"]\n",
     "node.toml:3: config.akas: \"250/2\" is not an address"},
    // Addresses are read strictly, in every place that holds one.
    {"address_letters", "[[node]]\naddress = \"2:250/x@@\"\n",
     "node.toml:2: node.address: \"2:250/x@@\" is not an address"},
    {"address_too_large",
     "[[node]]\naddress = \"99999999999:99999999999/99999999999.99999999999@fidonet\"\n",
     "node.toml:2: node.address: \"99999999999:99999999999/99999999999.99999999999@fidonet\" is "
     "not an address: 99999999999 does not fit in 16 bits (0 to 65535)"},
    {"address_past_64_bits", "[[node]]\naddress = \"2:250/18446744073709551617\"\n",
     "node.toml:2: node.address: \"2:250/18446744073709551617\" is not an address: "
     "18446744073709551617 does not fit in 16 bits (0 to 65535)"},
    {"aka_zone_range", "[config]\nakas = [\"2:250/1\", \"65536:1/1\"]\n",
     "node.toml:2: config.akas: \"65536:1/1\" is not an address: 65536 does not fit in 16 bits "
     "(0 to 65535)"},
    {"connected_net_range", "[[area]]\nname = \"A\"\nconnected = [\"2:65536/1\"]\n",
     "node.toml:3: area.connected: \"2:65536/1\" is not an address: 65536 does not fit in 16 "
     "bits (0 to 65535)"},
    {"connected_table_node_range",
     "[[area]]\nname = \"A\"\nconnected = [\n  { address = \"2:1/65536\" }]\n",
     "node.toml:4: area.connected.address: \"2:1/65536\" is not an address: 65536 does not fit "
     "in 16 bits (0 to 65535)"},
    {"report_dest_point_range", "[[report]]\ndest = \"2:250/1.65536\"\n",
     "node.toml:2: report.dest: \"2:250/1.65536\" is not an address: 65536 does not fit in 16 "
     "bits (0 to 65535)"},
    {"report_orig_letters_in_node", "[[report]]\norig = \"2:250/12ab.3\"\n",
     "node.toml:2: report.orig: \"2:250/12ab.3\" is not an address"},
    {"address_text_behind", "[[node]]\naddress = \"2:250/1 x\"\n",
     "node.toml:2: node.address: \"2:250/1 x\" is not an address"},
    {"address_space_before", "[[node]]\naddress = \" 2:250/1\"\n",
     "node.toml:2: node.address: \" 2:250/1\" is not an address"},
    {"address_empty", "[[node]]\naddress = \"\"\n",
     "node.toml:2: node.address: \"\" is not an address"},
    {"address_without_zone", "[[node]]\naddress = \":250/1\"\n",
     "node.toml:2: node.address: \":250/1\" is not an address"},
    {"address_negative", "[[node]]\naddress = \"-1:250/1\"\n",
     "node.toml:2: node.address: \"-1:250/1\" is not an address"},
    {"address_empty_point", "[[node]]\naddress = \"2:250/1.\"\n",
     "node.toml:2: node.address: \"2:250/1.\" is not an address"},
    {"address_two_points", "[[node]]\naddress = \"2:250/1.2.3\"\n",
     "node.toml:2: node.address: \"2:250/1.2.3\" is not an address"},
    {"address_node_behind_wildcard", "[[node]]\naddress = \"2:*/1\"\n",
     "node.toml:2: node.address: \"2:*/1\" is not an address"},
    {"address_empty_domain", "[[node]]\naddress = \"2:250/1@\"\n",
     "node.toml:2: node.address: \"2:250/1@\" is not an address"},
    {"address_domain_punctuation", "[[node]]\naddress = \"2:250/1@fido-net\"\n",
     "node.toml:2: node.address: \"2:250/1@fido-net\" is not an address"},
    {"address_domain_too_long", "[[node]]\naddress = \"2:250/1@abcdefghijk\"\n",
     "node.toml:2: node.address: \"2:250/1@abcdefghijk\" is not an address: the domain is "
     "longer than 10 characters"},
    {"aka_type", "[config]\nakas = [1]\n",
     "node.toml:2: config.akas: expected an address string, not an integer"},
    {"bad_connected", "[[area]]\nname = \"A\"\nconnected = [\"2:250.1\"]\n",
     "node.toml:3: area.connected: \"2:250.1\" is not an address"},
    {"connected_unknown_key",
     "[[area]]\nname = \"A\"\nconnected = [{ address = \"2:1/1\", foo = 1 }]\n",
     "node.toml:3: area.connected.foo: unknown key"},
    {"aka_twice", "[config]\nakas = [\"2:250/1@fidonet\", \"2:250/1\"]\n",
     "node.toml:2: config.akas: \"2:250/1\" is already in the list (as \"2:250/1@fidonet\")"},
    {"aka_with_domain_after_none", "[config]\nakas = [\"2:250/1\", \"2:250/1@fidonet\"]\n",
     "node.toml:2: config.akas: \"2:250/1@fidonet\" is already in the list (as \"2:250/1\")"},
    {"aka_twice_in_its_domain",
     "[config]\nakas = [\"2:250/1@aa\", \"2:250/1@bb\", \"2:250/1@bb\"]\n",
     "node.toml:2: config.akas: \"2:250/1@bb\" is already in the list (as \"2:250/1@bb\")"},
    {"aka_without_domain_twice", "[config]\nakas = [\"2:250/1@aa\", \"2:250/1@bb\", \"2:250/1\"]\n",
     "node.toml:2: config.akas: \"2:250/1\" is already in the list (as \"2:250/1@aa\")"},
    {"connected_twice",
     "[[area]]\nname = \"A\"\nconnected = [\"2:250/1@fidonet\", \"2:250/1@othernet\"]\n",
     "node.toml:3: area.connected: \"2:250/1@othernet\" is already in the list (as "
     "\"2:250/1@fidonet\")"},
    {"area_twice", "[[area]]\nname = \"MISC\"\n[[area]]\nname = \"MISC\"\n",
     "node.toml:4: area.name: \"MISC\" is already the tag of the area at line 2"},
    {"area_twice_in_case", "[[area]]\nname = \"MISC\"\n[[area]]\nname = \"misc\"\n",
     "node.toml:4: area.name: \"misc\" is already the tag of the area at line 2 (tags are "
     "compared without regard to case)"},
    {"area_without_tag", "[[area]]\ndescription = \"x\"\n",
     "node.toml:1: area.name: the area's tag is missing or empty"},
    {"node_twice",
     "[[node]]\naddress = \"2:250/2@fidonet\"\n[[node]]\naddress = \"2:250/2@othernet\"\n",
     "node.toml:4: node.address: \"2:250/2@othernet\" is already the address of the node at line "
     "2"},
    {"node_without_address", "[[node]]\npassword = \"x\"\n",
     "node.toml:1: node.address: is missing"},
    {"eleven_reports",
     "[[report]]\n[[report]]\n[[report]]\n[[report]]\n[[report]]\n[[report]]\n"
     "[[report]]\n[[report]]\n[[report]]\n[[report]]\n[[report]]\n",
     "node.toml:11: report: more than ten reports"},
    {"aka_index",
     "[config]\nakas = [\"2:250/1\", \"2:250/2\"]\n[[area]]\nname = \"A\"\naka_index = 2\n",
     "node.toml:5: area.aka_index: 2 is outside the AKA list (2 addresses, counted from 0)"},
    {"raw_past_end", "[[node]]\naddress = \"1:1/1\"\nraw = { 285 = \"0102\" }\n",
     "node.toml:3: node.raw.285: 2 bytes at offset 285 run past the end of the record (286 bytes)"},
    {"raw_not_hex", "[[area]]\nname = \"A\"\nraw = { 3 = \"xyz\" }\n",
     "node.toml:3: area.raw.3: expected a string of hexadecimal byte pairs"},
    {"raw_offset", "[config]\nraw = { first = \"00\" }\n",
     "node.toml:2: config.raw.first: is not a byte offset (a decimal number)"},
    {"config_raw_into_reports", "[config]\nraw = { 2043 = \"00\" }\n",
     "node.toml:2: config.raw.2043: 1 byte at offset 2043 runs past the end of the record (2043 "
     "bytes)"},
};

// The row too_long_path holds null pointers, and making a std::string from one is undefined, so
// its name has to be tested before bad.message is used.
std::string message_of(const BadInput& bad)
{
    // The name is wrapped in a std::string because == on two char pointers would compare
    // addresses, not text.
    if (std::string(bad.name) == "too_long_path")
        return "node.toml:2: config.inbound_dir: \"" + std::string(80, 'x') +
               "\" is longer than 79 characters";
    return bad.message;
}

// Partner of message_of: both must use the same 80 characters, one more than the 79 that
// inbound_dir can take, or the expected message would not quote the value given here.
std::string toml_of(const BadInput& bad)
{
    if (std::string(bad.name) == "too_long_path")
        return "[config]\ninbound_dir = \"" + std::string(80, 'x') + "\"\n";
    return bad.toml;
}

// A set, because directory_iterator gives the entries in no specified order and two listings of
// the same directory must compare equal.
std::set<std::string> entries(const std::string& dir)
{
    std::set<std::string> names;
    // Only the directory itself is listed, not what lies in its subdirectories. A directory that
    // can't be opened throws, which fails the test.
    for (auto& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// Holds no state of its own: each row gets a new temporary directory inside the test body.
class BadInputTest : public ::testing::TestWithParam<BadInput> {};

}  // namespace

// A good build comes first, so that there are databases which a faulty build could damage. The
// state is recorded, the faulty description is built in the same directory, and the state must be
// the same afterwards. In an empty directory the test could only show that no new files appear.
TEST_P(BadInputTest, ReportsTheFaultAndWritesNothing)
{
    TempDir dir;
    RunResult example = run_fendocfg({"build", example_toml()}, dir.path());
    // Without the databases of the example the later comparison would prove nothing, so the test
    // stops here if that build fails.
    ASSERT_EQ(example.exit_code, 0) << example.err;
    // The file is made before the names are listed, so that the node.toml of the faulty build is
    // not taken for a new entry below.
    write_file(dir / "node.toml", "");
    DatabaseFiles before = read_databases_in(dir.path());
    // The names are recorded beside the contents, so that a stray file which is not one of the
    // databases is noticed too.
    std::set<std::string> names = entries(dir.path());

    RunResult r = build_node(dir.path(), toml_of(GetParam()));
    EXPECT_EQ(r.exit_code, 2);
    // The complaint belongs on stderr alone, and nothing may be reported as done.
    EXPECT_EQ(r.out, "");
    std::string expected = message_of(GetParam());
    if (GetParam().prefix) {
        // Searching backwards from position 0 can only match at the very beginning, so this tests
        // that the message starts with the expected text.
        EXPECT_EQ(r.err.rfind(expected, 0), 0u) << r.err;
        // The first line break must also be the last character, which means exactly one line. For
        // an empty text both sides would be npos and agree; the check above rules that case out.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    } else {
        // The whole of stderr is compared, so a second message or a missing line break fails as
        // well.
        EXPECT_EQ(r.err, expected + "\n");
    }
    // Compared inside EXPECT_TRUE, so that a failure doesn't print the contents of the databases.
    EXPECT_TRUE(read_databases_in(dir.path()) == before);
    // Fails for a file left behind as well as for one that has gone.
    EXPECT_EQ(entries(dir.path()), names);
}

// The row's name is used in place of a running number, so a failing test can be found in the
// table, and adding a row doesn't rename the others.
INSTANTIATE_TEST_SUITE_P(Fendocfg, BadInputTest, ::testing::ValuesIn(BAD_INPUTS),
                         [](const auto& info) { return std::string(info.param.name); });

// Three runs share one directory, which stays empty throughout. Each ends with code 2, the same as
// for a faulty description.
TEST(FendocfgBadInput, MissingDescriptionOrBadCommandLine)
{
    TempDir dir;
    RunResult missing = run_fendocfg({"build", "nosuch.toml"}, dir.path());
    EXPECT_EQ(missing.exit_code, 2);
    // The part behind "cannot read: " is the system's text for a file that doesn't exist, so the
    // comparison depends on its English wording.
    EXPECT_EQ(missing.err, "nosuch.toml: cannot read: No such file or directory\n");

    // Only the exit code is checked here, so the wording of the message is left open.
    RunResult no_command = run_fendocfg({}, dir.path());
    EXPECT_EQ(no_command.exit_code, 2);
    // "CC" has no equals sign, so it can't be split into a letter and a directory.
    RunResult bad_drive = run_fendocfg({"dump", "--drive", "CC"}, dir.path());
    EXPECT_EQ(bad_drive.exit_code, 2);
    // The text is looked for anywhere in stderr, so other output around it doesn't matter.
    EXPECT_NE(bad_drive.err.find("\"CC\" is not LETTER=DIRECTORY"), std::string::npos)
        << bad_drive.err;
    // Checked once at the end for all three runs: a lock file or an empty database left by any of
    // them would show up here.
    EXPECT_TRUE(entries(dir.path()).empty());
}

// The version, asked for as Linux programs are, without a subcommand.
TEST(FendocfgCommandLine, VersionIsPrintedWithoutASubcommand)
{
    // An empty directory, so the version has to be printed without a description or databases at
    // hand.
    TempDir dir;
    for (const char* flag : {"--version", "-V"}) {
        RunResult run = run_fendocfg({flag}, dir.path());
        // The flag is added to the failure text, because both spellings go through the same lines.
        EXPECT_EQ(run.exit_code, 0) << flag << run.err;
        // FENDO_VERSION has to be a string literal: it is joined to its neighbours at compile
        // time, which would not work with a variable. Nothing else may stand on stdout.
        EXPECT_EQ(run.out, "fendocfg " FENDO_VERSION "\n") << flag;
    }
}
