// build, dump and build again: the same bytes, whatever the stored records hold.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <toml++/toml.h>

#include "core/area.h"
#include "core/config.h"
#include "core/node.h"
#include "fendocfg_fixture.h"
#include "record_layout.h"

namespace {

// Overwrites bytes of a stored file at `offset`.
void poke(std::string& file, std::size_t offset, const std::string& bytes)
{
    // The check keeps a poke inside the file, since replace would otherwise lengthen it or throw.
    // ASSERT_LE leaves only this function, so after a failure the calling test goes on with the
    // bytes unchanged.
    ASSERT_LE(offset + bytes.size(), file.size());
    file.replace(offset, bytes.size(), bytes);
}

// Takes the low byte of one draw for each byte. The generator comes by reference, so successive
// calls go on in one sequence, and a fixed seed gives the same bytes in each run.
std::string random_bytes(std::mt19937& rng, std::size_t n)
{
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i)
        bytes.push_back(static_cast<char>(rng() & 0xFF));
    return bytes;
}

// Checks the build with EXPECT because the fatal ASSERT macros need a function that returns void.
// A failed build therefore still returns whatever files can be read.
DatabaseFiles build_example(const TempDir& dir)
{
    RunResult r = run_fendocfg({"build", example_toml()}, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return read_databases_in(dir.path());
}

// A list is stored as a marker byte 1 and a 20-byte address for each entry, then a byte 0 that
// ends it. With a record of 5443 bytes, the first AKA marker is at 5443 and the first domain
// marker at 5443 + 42 + 1 = 5486.
constexpr std::size_t CFG_AKAS = sizeof(ConfigRecord);      // first AKA marker
constexpr std::size_t CFG_DOMAINS = CFG_AKAS + 2 * 21 + 1;  // the example has two AKAs
// The report definitions are an array inside the configuration record, so report i starts at
// REPORT + i * sizeof(ReportDef).
constexpr std::size_t REPORT = offsetof(ConfigRecord, reports);

}  // namespace

TEST(FendocfgRoundTrip, ExampleDumpBuildsTheSameBytes)
{
    TempDir dir;
    DatabaseFiles built = build_example(dir);
    // Two empty sets of files would compare equal, so the test first makes sure that there is
    // something to compare.
    ASSERT_FALSE(built.cfg.empty());
    EXPECT_EQ(rebuild_from_dump(dir.path()), built);
}

TEST(FendocfgRoundTrip, FullNodeDumpBuildsTheSameBytes)
{
    TempDir dir;
    RunResult r = build_node(dir.path(), FULL_NODE_TOML);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    DatabaseFiles built = read_databases_in(dir.path());
    EXPECT_EQ(rebuild_from_dump(dir.path()), built);
    EXPECT_NE(dump_node(dir.path()).out.find("raw = { 844 = \"c0ffee\" }"), std::string::npos);
}

// The full node sets every field of every record, so the tests above cover every key.
TEST(FendocfgRoundTrip, FullNodeSetsEveryKey)
{
    toml::table doc = toml::parse(FULL_NODE_TOML);
    // Goes through the layout, not the table, so a field added to a layout fails here until the
    // full node sets it too. Only the first report, domain, area and node are looked at.
    auto check = [&](const toml::table& table, const RecordLayout& layout) {
        for (const FieldDef& field : layout.fields)
            EXPECT_TRUE(table.contains(field.key)) << layout.table << "." << field.key;
    };
    check(*doc["config"].as_table(), CONFIG_LAYOUT);
    check(*doc["report"][0].as_table(), REPORT_LAYOUT);
    check(*doc["domain"][0].as_table(), DOMAIN_LAYOUT);
    check(*doc["area"][0].as_table(), AREA_LAYOUT);
    check(*doc["node"][0].as_table(), NODE_LAYOUT);
}

// Files written byte by byte as a DOS tool might leave them: garbage in unused bytes and
// pointer slots, bytes behind string ends, strings without terminator, bytes that are not
// UTF-8, flags other than 0 and 1, domains in upper case or with other characters, and
// wildcard numbers.
TEST(FendocfgRoundTrip, StoredBytesSurviveDumpAndBuild)
{
    TempDir dir;
    DatabaseFiles files = build_example(dir);
    std::mt19937 rng(20240501);

    poke(files.cfg, offsetof(ConfigRecord, akas_slot), random_bytes(rng, 8));
    poke(files.cfg, offsetof(ConfigRecord, skip_seen_systems), random_bytes(rng, 160));
    poke(files.cfg, offsetof(ConfigRecord, unused2), random_bytes(rng, 80));
    poke(files.cfg, offsetof(ConfigRecord, unused3), random_bytes(rng, 720));
    poke(files.cfg, offsetof(ConfigRecord, inbound_dir) + 8, random_bytes(rng, 72));
    poke(files.cfg, offsetof(ConfigRecord, default_list_template), "\x81");
    poke(files.cfg, offsetof(ConfigRecord, wait_busy), "\x07");
    poke(files.cfg, offsetof(ConfigRecord, default_flavour), "HX");
    poke(files.cfg, REPORT + 4 * sizeof(ReportDef), random_bytes(rng, 8));
    poke(files.cfg, REPORT + sizeof(ReportDef) + offsetof(ReportDef, to_name), "A\x07\xff");
    // The 1 added to the list offset steps over the marker byte of the entry, and the 8 leaves the
    // first eight bytes of the domain as they are.
    poke(files.cfg, CFG_AKAS + 1 + offsetof(Address, domain) + 8, "\x01\x02\x03");
    poke(files.cfg, CFG_DOMAINS + 1 + offsetof(DomainFileRecord, next_slot), "\xde\xad\xbe\xef");

    // The 21 characters are written without a terminator: poke takes a std::string, which leaves
    // out the NUL of the literal.
    poke(files.are, offsetof(AreaFileRecord, name), "MISCMISCMISCMISCMISCX");
    poke(files.are, offsetof(AreaFileRecord, description) + 4, "\xff\xfe");
    poke(files.are, offsetof(AreaFileRecord, group), "\xc8");
    poke(files.are, offsetof(AreaFileRecord, unused1), "\x05");
    // The string is built with an explicit length because a "\0" literal would convert to an empty
    // string and poke would change nothing.
    poke(files.are, offsetof(AreaFileRecord, unused2), std::string(1, '\0'));
    poke(files.are, offsetof(AreaFileRecord, connected_slot), random_bytes(rng, 12));
    poke(files.are, offsetof(AreaFileRecord, next_slot), random_bytes(rng, 8));
    // The connected list of the first area follows its record directly. The pokes below change its
    // second, third and first entry, so that area needs at least three connected systems; poke
    // itself checks only the end of the file.
    std::size_t connected = sizeof(AreaFileRecord);
    poke(files.are, connected + 21 + 1 + offsetof(Address, domain), "FIDONET");
    // Two bytes 0xff are -1 in a 16-bit node number, the wildcard value.
    poke(files.are, connected + 2 * 21 + 1 + offsetof(Address, node), "\xff\xff");
    poke(files.are, connected + 1 + offsetof(Address, domain), "f\x81 x");

    poke(files.nod, offsetof(NodeFileRecord, unused1), random_bytes(rng, 128));
    poke(files.nod, offsetof(NodeFileRecord, paused), "\x09");
    poke(files.nod, offsetof(NodeFileRecord, unused3), "xy");
    poke(files.nod, offsetof(NodeFileRecord, next_slot), random_bytes(rng, 8));
    poke(files.nod, offsetof(NodeFileRecord, address) + offsetof(Address, point), "\xff\xff");
    poke(files.nod, offsetof(NodeFileRecord, address) + offsetof(Address, domain), "Fido-Net!");
    poke(files.nod, offsetof(NodeFileRecord, password) + 10, random_bytes(rng, 30));
    // Node records have no list behind them, so one record size leads straight to the second node.
    poke(files.nod, sizeof(NodeFileRecord) + offsetof(NodeFileRecord, flavour),
         std::string(1, '\0'));

    TempDir garbage;
    write_databases_in(garbage.path(), files);
    DatabaseFiles rebuilt = rebuild_from_dump(garbage.path());
    // Comparing inside EXPECT_TRUE keeps a failure from printing whole binary files, and one check
    // for each file tells which of them differs.
    EXPECT_TRUE(rebuilt.cfg == files.cfg);
    EXPECT_TRUE(rebuilt.are == files.are);
    EXPECT_TRUE(rebuilt.nod == files.nod);
}

// A long connected list in no order is stored whole and in the order given, and its dump
// builds the same bytes.
TEST(FendocfgBuild, LongConnectedListIsStoredWholeInOrder)
{
    constexpr int COUNT = 4000;
    std::string toml = "[[area]]\nname = \"BIG\"\nconnected = [\n";
    std::string expected;
    for (int i = 0; i < COUNT; ++i) {
        // For i = 1, k is 1237, which gives zone 2, net 130, node 37, point 2 and, as k is odd,
        // the domain: "2:130/37.2@fidonet". Net and node together give k back, so no two entries
        // name the same system.
        int k = i * 1237 % COUNT;  // 1237 is prime to COUNT: each k once, in a scrambled order
        Address a;
        // The expected bytes are copied from the whole struct, so the part of the domain behind
        // the string end has to be zero and not whatever was on the stack.
        std::memset(&a, 0, sizeof a);
        a.zone = static_cast<int16_t>(1 + k % 3);
        a.net = static_cast<int16_t>(100 + k / 40);
        a.node = static_cast<int16_t>(k % 40);
        a.point = static_cast<int16_t>(k % 5);
        if (k % 2)
            std::strcpy(a.domain, "fidonet");
        char text[64];
        std::snprintf(text, sizeof text, "%d:%d/%d.%d%s", a.zone, a.net, a.node, a.point,
                      k % 2 ? "@fidonet" : "");
        toml += "  \"" + std::string(text) + "\",\n";
        // Adds the entry as it should be stored, marker and raw address. The 4000 entries and the
        // end marker make 4000 * 21 + 1 = 84001 bytes.
        expected += '\1' + std::string(reinterpret_cast<const char*>(&a), sizeof a);
    }
    toml += "]\n";
    expected += '\0';

    TempDir dir;
    RunResult r = build_node(dir.path(), toml);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    DatabaseFiles built = read_databases_in(dir.path());
    // The size is checked fatally first, as compare would throw if the file were shorter than the
    // area record where it starts.
    ASSERT_EQ(built.are.size(), sizeof(AreaFileRecord) + expected.size());
    EXPECT_TRUE(built.are.compare(sizeof(AreaFileRecord), std::string::npos, expected) == 0);
    EXPECT_EQ(rebuild_from_dump(dir.path()), built);
}

// A fendo.are that cannot be read may hold changes of fendo: only --overwrite replaces it.
TEST(FendocfgBuild, ReplacesExistingFilesAndLeavesNoTemporaryFiles)
{
    TempDir dir;
    const DatabaseFiles garbage{std::string(9000, 'x'), std::string(9000, 'y'), "z"};
    write_databases_in(dir.path(), garbage);
    // The empty area array stands before [[node]] because TOML would take a key behind that header
    // as part of the node.
    const char* toml = "area = []\n[[node]]\naddress = \"1:1/1\"\n";
    RunResult refused = build_node(dir.path(), toml);
    EXPECT_EQ(refused.exit_code, 3) << refused.err;
    // The refusal has to leave all three files as they were, including those that the build could
    // have replaced without loss.
    EXPECT_EQ(read_databases_in(dir.path()), garbage);
    RunResult r = build_node(dir.path(), toml, {"--overwrite"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    DatabaseFiles built = read_databases_in(dir.path());
    EXPECT_EQ(built.cfg.size(), sizeof(ConfigRecord) + 2);  // the record and two empty lists
    EXPECT_EQ(built.are, "");
    EXPECT_EQ(built.nod.size(), sizeof(NodeFileRecord));
    std::size_t entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 7u);  // node.toml, the three files, the two build records and the run lock
}

// Databases kept elsewhere and linked into the node directory: the files behind the links are
// replaced and keep their owner, group and mode; the links stay.
TEST(FendocfgBuild, LinkedFilesAreReplacedBehindTheirLinks)
{
    namespace fs = std::filesystem;
    TempDir dir;
    fs::create_directory(dir / "node");
    fs::create_directory(dir / "shared");
    write_databases_in(dir / "shared", {"old cfg", "old are", "old nod"});
    // Only root may give a file to any other user, so the owner and group are set and checked only
    // when the test runs as root.
    bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown((dir / "shared/fendo.are").c_str(), 4321, 4322), 0);
    }
    // The modes are set with chmod because the umask could take bits such as group write away from
    // a newly created file.
    ASSERT_EQ(chmod((dir / "shared/fendo.are").c_str(), 0664), 0);
    ASSERT_EQ(chmod((dir / "shared/fendo.nod").c_str(), 0600), 0);
    // A relative link target counts from the directory of the link, so "../shared/" leads from
    // node to its sibling directory.
    for (const char* name : {"fendo.cfg", "fendo.are", "fendo.nod"})
        fs::create_symlink(std::string("../shared/") + name, dir / ("node/" + std::string(name)));

    RunResult r =
        build_node(dir / "node", "[[area]]\nname = \"MISC\"\n[[node]]\naddress = \"1:1/1\"\n",
                   {"--overwrite"});

    ASSERT_EQ(r.exit_code, 0) << r.err;
    DatabaseFiles built = read_databases_in(dir / "shared");
    EXPECT_EQ(built.cfg.size(), sizeof(ConfigRecord) + 2);
    EXPECT_EQ(built.nod.size(), sizeof(NodeFileRecord));
    // The explicit length of 5 brings the terminator into the comparison, so a longer tag that
    // starts with MISC would fail.
    EXPECT_EQ(built.are.substr(0, 5), std::string("MISC\0", 5));
    for (const char* name : {"fendo.cfg", "fendo.are", "fendo.nod"})
        EXPECT_TRUE(fs::is_symlink(dir / ("node/" + std::string(name)))) << name;
    // The exact set of names shows that no temporary file stays behind where the links point, and
    // that the build records and the run lock are not put there.
    EXPECT_EQ(names_in(dir / "shared"),
              (std::set<std::string>{"fendo.are", "fendo.cfg", "fendo.nod"}));
    struct stat are, nod;
    ASSERT_EQ(stat((dir / "shared/fendo.are").c_str(), &are), 0);
    ASSERT_EQ(stat((dir / "shared/fendo.nod").c_str(), &nod), 0);
    // The mask drops the file type bits from st_mode and keeps the permissions together with the
    // set-id and sticky bits.
    EXPECT_EQ(are.st_mode & 07777, 0664u);
    EXPECT_EQ(nod.st_mode & 07777, 0600u);
    if (root) {
        EXPECT_EQ(are.st_uid, 4321u);
        EXPECT_EQ(are.st_gid, 4322u);
    }
}

TEST(FendocfgDump, MissingFilesAreDumpedAsDefaultsWithANote)
{
    TempDir dir;
    RunResult r = build_node(dir.path(), "[[area]]\nname = \"MISC\"\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // fendo.are stays, because a directory with none of the three files makes the dump fail
    // instead of falling back to defaults.
    std::filesystem::remove(dir / "fendo.cfg");
    std::filesystem::remove(dir / "fendo.nod");
    RunResult dump = dump_node(dir.path());
    ASSERT_EQ(dump.exit_code, 0) << dump.err;
    // The notes go to standard error and start with the path of the file, so the dump on standard
    // output remains a plain description.
    EXPECT_NE(dump.err.find(dir / "fendo.cfg: not found: the default configuration is dumped"),
              std::string::npos)
        << dump.err;
    EXPECT_NE(dump.err.find(dir / "fendo.nod: not found: no nodes are dumped"), std::string::npos);
    EXPECT_NE(dump.out.find("name = \"MISC\""), std::string::npos);
    EXPECT_EQ(dump.out.find("[[node]]"), std::string::npos);
}

TEST(FendocfgDump, FailsWithoutAnyDatabaseOrWithAShortConfiguration)
{
    TempDir dir;
    RunResult none = dump_node(dir.path());
    EXPECT_EQ(none.exit_code, 2);
    EXPECT_EQ(none.err, dir.path() + ": holds none of fendo.cfg, fendo.are and fendo.nod\n");
    EXPECT_EQ(none.out, "");

    // One hundred bytes are fewer than the 5443 of a configuration record. Unlike a missing
    // fendo.cfg, a short one is an error, and nothing may reach standard output.
    write_file(dir / "fendo.cfg", std::string(100, '\0'));
    RunResult shorter = dump_node(dir.path());
    EXPECT_EQ(shorter.exit_code, 2);
    EXPECT_EQ(shorter.err,
              dir / "fendo.cfg" + ": shorter than a configuration record (5443 bytes)\n");
    EXPECT_EQ(shorter.out, "");
}

TEST(FendocfgDump, DatabaseThatIsNoRegularFileIsRefusedUnread)
{
    for (const char* name : {"fendo.cfg", "fendo.are", "fendo.nod"}) {
        TempDir dir;
        RunResult r = build_node(dir.path(), "[[area]]\nname = \"MISC\"\n");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::filesystem::remove(dir / name);
        // Opening a FIFO for reading normally blocks until a writer comes, so a dump that simply
        // opened the file would hang here. The regular file is removed first because mkfifo fails
        // on an existing path.
        ASSERT_EQ(mkfifo((dir / name).c_str(), 0600), 0);
        RunResult dump = dump_node(dir.path());
        EXPECT_EQ(dump.exit_code, 2) << name;
        EXPECT_EQ(dump.err, dir / name + ": not a regular file\n");
        EXPECT_EQ(dump.out, "");
    }
}

// What the program drops on loading is left out of the dump, in file order otherwise.
TEST(FendocfgDump, RecordsTheProgramDropsAreLeftOut)
{
    TempDir dir;
    RunResult r = build_node(dir.path(), R"(
[[area]]
name = "TEST"
connected = ["2:250/1@fidonet", "2:250/2@fidonet"]
[[area]]
name = "ALPHA"
[[area]]
name = "TEST2"
[[node]]
address = "2:250/9@fidonet"
[[node]]
address = "2:250/1"
)");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    DatabaseFiles files = read_databases_in(dir.path());
    std::size_t area = sizeof(AreaFileRecord);
    // Two area records, two entries of 21 bytes and the end markers of both lists lie before the
    // third area. Adding 4 reaches the "2" of TEST2, and a NUL there ends the tag after TEST.
    std::size_t third = 2 * area + 2 * 21 + 2;  // behind TEST with two systems and ALPHA
    files.are[third + 4] = '\0';                // TEST2 becomes a second TEST
    std::size_t second_system = area + 21 + 1;  // 2:250/2@fidonet becomes 2:250/1@othernet
    // The number is stored with its low byte first, and the explicit length keeps the zero byte in
    // the string. With the next poke the entry differs from the first one in its domain alone, yet
    // the dump has to report it as listed twice.
    poke(files.are, second_system + offsetof(Address, node), std::string("\x01\x00", 2));
    poke(files.are, second_system + offsetof(Address, domain), "othernet");
    files.are += "cut";
    // This offset counts on the address being the first field of the node record. It turns the
    // second node, 2:250/1, into 2:250/9, the number of the first node, which is a duplicate
    // although only the first has a domain.
    poke(files.nod, sizeof(NodeFileRecord) + offsetof(Address, node), std::string("\x09\x00", 2));
    write_databases_in(dir.path(), files);

    RunResult dump = dump_node(dir.path());
    ASSERT_EQ(dump.exit_code, 0) << dump.err;
    EXPECT_NE(dump.err.find("a second area \"TEST\" is left out"), std::string::npos) << dump.err;
    EXPECT_NE(dump.err.find("area \"TEST\" lists 2:250/1@othernet twice"), std::string::npos);
    EXPECT_NE(dump.err.find("ends inside a record; its 3 bytes are left out"), std::string::npos);
    EXPECT_NE(dump.err.find("a second node 2:250/9 is left out"), std::string::npos);
    // The closing quote in the search text keeps it from matching a longer tag such as TEST2.
    std::size_t test = dump.out.find("name = \"TEST\"");
    std::size_t alpha = dump.out.find("name = \"ALPHA\"");
    ASSERT_NE(test, std::string::npos);
    EXPECT_LT(test, alpha);  // file order, not tag order
    EXPECT_EQ(dump.out.find("name = \"TEST\"", test + 1), std::string::npos);
    EXPECT_NE(dump.out.find("connected = [\"2:250/1@fidonet\"]"), std::string::npos);
}

// A damaged connected list is noted; a bad marker ends the dump of the areas there.
TEST(FendocfgDump, DamagedConnectedListIsNoted)
{
    TempDir dir;
    RunResult r = build_node(dir.path(), R"(
[[area]]
name = "FIRST"
connected = ["2:250/1@fidonet", "2:250/2@fidonet"]
[[area]]
name = "SECOND"
)");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const DatabaseFiles built = read_databases_in(dir.path());
    // The area record takes 396 bytes and the first entry 21, so the second marker is at byte 417.
    // The first case keeps that marker and 4 of the 20 address bytes; the second changes the
    // marker alone and keeps the file length.
    const std::size_t second_marker = sizeof(AreaFileRecord) + 21;
    struct Case {
        std::string are;
        std::string note;
    } cases[] = {
        {built.are.substr(0, second_marker + 5),
         "the connected list of area \"FIRST\" is cut off at byte 417 by the end of the file"},
        {built.are.substr(0, second_marker) + "\x07" + built.are.substr(second_marker + 1),
         "byte 417 in the connected list of area \"FIRST\" holds 7, not a list marker (0 or 1); "
         "the rest of the file is left out"},
    };
    for (const Case& c : cases) {
        DatabaseFiles files = built;
        files.are = c.are;
        write_databases_in(dir.path(), files);
        RunResult dump = dump_node(dir.path());
        // Damage in the list is only noted: the dump still succeeds and keeps the system read
        // before the damage.
        ASSERT_EQ(dump.exit_code, 0) << dump.err;
        EXPECT_NE(dump.err.find(c.note), std::string::npos) << dump.err;
        EXPECT_NE(dump.out.find("connected = [\"2:250/1@fidonet\"]"), std::string::npos)
            << dump.out;
        // In the first case SECOND is cut away. In the second its bytes are still in the file, but
        // behind a bad marker the reader cannot tell where the next record starts.
        EXPECT_EQ(dump.out.find("name = \"SECOND\""), std::string::npos) << dump.out;
    }
}
