// Whole runs with a TIC for an area that the area list lacks, from a system that may create
// areas: the area, its directory and its connections, the TIC tossed into it, fendo.are.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/area.h"
#include "core/area_file.h"
#include "support/toss_node.h"
#include "system/fixed_field.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// The system that may create areas, and the tag of its new area.
constexpr const char* CREATOR = "2:280/5";
constexpr const char* CREATOR_PW = "MAKER";
constexpr const char* NEW_TAG = "MYNEWAREA12";

// One area as fendo.are holds it.
struct StoredArea {
    std::string name, description, directory;
    char group = 0, forward_group = 0;
    bool dupe_check = false;
    Names connected;
};

class AutoCreate : public TossNode {
protected:
    // The creator with `groups`, `forward_groups` (the same when not given), and
    // `autocreate` as given.
    void add_creator(const std::string& groups, bool autocreate = true,
                     const char* forward_groups = nullptr)
    {
        add_node(CREATOR, CREATOR_PW, groups,
                 {{"forward_groups", toml_str(forward_groups ? forward_groups : groups)},
                  {"autocreate", autocreate ? "true" : "false"}});
    }

    // A TIC from the creator for `tag` announcing `file` with `content`, which is put beside it.
    void put_new_area_tic(const std::string& tic_name, const std::string& tag,
                          const std::string& file = "TEST.ZIP",
                          const std::string& content = FILE_CONTENT)
    {
        put("inbound/" + file, content);
        TicText tic;
        tic.area = tag;
        tic.file = file;
        tic.from = CREATOR;
        tic.pw = CREATOR_PW;
        tic.crc = crc_hex(content);
        put_tic(tic, tic_name);
    }

    // The areas of fendo.are in list order (the test fails when it cannot be loaded).
    std::vector<StoredArea> stored_areas() const
    {
        AreaRecord* head = nullptr;
        DatabaseLoad load = load_areas_from(path(AREA_FILE), &head);
        EXPECT_EQ(load.status, DatabaseLoad::loaded);
        std::vector<StoredArea> out;
        for (AreaRecord* a = head; a;) {
            StoredArea s{std::string(field_text(a->name)),
                         std::string(field_text(a->description)),
                         std::string(field_text(a->directory)),
                         a->group,
                         a->forward_group,
                         a->dupe_check != 0,
                         {}};
            Address addr;
            char text[64];
            for (Address* e = first_addr_in_list(a->connected, &addr); e;
                 e = next_addr_in_list(a->connected, &addr))
                s.connected.push_back(addr2str(text, e, 0));
            out.push_back(s);
            AreaRecord* next = a->next;
            free_area(a);
            a = next;
        }
        return out;
    }

    // The stored area `tag`, or an empty one.
    StoredArea stored_area(const std::string& tag) const
    {
        for (const StoredArea& a : stored_areas())
            if (a.name == tag)
                return a;
        ADD_FAILURE() << "no area " << tag << " in fendo.are";
        return {};
    }

    // The bytes and inode of fendo.are: a rewrite through a new file changes the inode.
    std::pair<std::string, ino_t> area_file_state() const
    {
        struct stat st {};
        stat(path(AREA_FILE).c_str(), &st);
        return {read_file(path(AREA_FILE)), st.st_ino};
    }

    // The directories in `rel` of the node directory, sorted.
    Names directories_in(const std::string& rel) const
    {
        Names dirs;
        for (const std::string& name : names_in(rel))
            if (fs::is_directory(path(rel + "/" + name)))
                dirs.push_back(name);
        return dirs;
    }

    // The TICs sent to the downlink `node` (of net 280), by their flow-file lines.
    std::vector<std::string> flow_lines_of(int node) const
    {
        char name[32];
        snprintf(name, sizeof name, "01180%03x", node);
        for (const std::string& f : names_in("outbound"))
            if (f.rfind(name, 0) == 0)
                return split_lines(read_file(path("outbound/" + f)), "\n");
        return {};
    }
};

TEST_F(AutoCreate, NewAreaGetsItsDirectoryAndConnectionsAndTakesTheTic)
{
    add_area(AREA);
    // The new area's group is B, its forward group A.
    add_creator("BA", true, "AC");
    // Asks for new areas of group A and may receive them: connected.
    add_node("2:280/3", "P3", "A", {{"autoadd_groups", toml_str("A")}});
    // Asks for them but lacks the group: not connected.
    add_node("2:280/4", "P4", "B", {{"autoadd_groups", toml_str("A")}});
    // Has the group but asks only for new areas of group B: not connected.
    add_node("2:280/6", "P6", "AB", {{"autoadd_groups", toml_str("B")}});
    // The uplink of group A asks for new areas of every group (the default): connected.
    put_new_area_tic("TEST.TIC", NEW_TAG);

    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(names_in("newareas"), Names{"MYNEWARE"});
    EXPECT_EQ(read_file(path("newareas/MYNEWARE/TEST.ZIP")), FILE_CONTENT);
    EXPECT_EQ(read_file(path("newareas/MYNEWARE/FILES.BBS")), "TEST.ZIP     [00] A test file\r\n");
    EXPECT_EQ(names_in("inbound"), Names{});
    EXPECT_TRUE(logged('+', std::string("AUTOCREATE : ") + NEW_TAG))
        << read_file(path("fendo.log"));

    std::vector<StoredArea> stored = stored_areas();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].name, NEW_TAG);  // sorted before TESTFILE
    EXPECT_EQ(stored[1].name, AREA);
    const StoredArea& made = stored[0];
    EXPECT_EQ(made.description, "Autoadded by Fendo");
    EXPECT_EQ(made.directory, path("newareas") + "\\MYNEWARE");
    EXPECT_EQ(made.group, 'B');
    EXPECT_EQ(made.forward_group, 'A');
    EXPECT_TRUE(made.dupe_check);
    EXPECT_EQ(made.connected, (Names{UPLINK, "2:280/3", CREATOR}));

    // Forwarded to the other connected systems, with the new tag.
    for (int node : {2, 3}) {
        Names flow = flow_lines_of(node);
        ASSERT_EQ(flow.size(), 2u) << node << run.out;
        EXPECT_EQ(flow[0], path("newareas/MYNEWARE/TEST.ZIP"));
        std::string sent = read_file(flow[1].substr(1));
        EXPECT_NE(sent.find(std::string("Area ") + NEW_TAG + "\r\n"), std::string::npos) << sent;
    }
    EXPECT_EQ(flow_lines_of(4), Names{});
    EXPECT_EQ(flow_lines_of(5), Names{});
    EXPECT_EQ(flow_lines_of(6), Names{});
}

TEST_F(AutoCreate, LaterTicsOfTheRunFindTheNewAreaAndTagsShareTheirFirstEight)
{
    // An area that sorts first, so that the new ones do not become the head of the list.
    add_area("AAAAREA");
    add_creator("A");
    put_new_area_tic("A.TIC", NEW_TAG, "ONE.ZIP", "one");
    put_new_area_tic("B.TIC", NEW_TAG, "TWO.ZIP", "two");
    put_new_area_tic("C.TIC", "MYNEWAREA99", "THREE.ZIP", "three");

    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(names_in("inbound"), Names{});
    EXPECT_EQ(names_in("newareas"), Names{"MYNEWARE"});
    EXPECT_EQ(names_in("newareas/MYNEWARE"),
              (Names{"FILES.BBS", "ONE.ZIP", "THREE.ZIP", "TWO.ZIP"}));
    std::vector<StoredArea> stored = stored_areas();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].name, NEW_TAG);
    EXPECT_EQ(stored[2].name, "MYNEWAREA99");
    EXPECT_EQ(stored[1].directory, stored[2].directory);
    EXPECT_EQ(stored[1].connected, (Names{UPLINK, CREATOR}));
    std::vector<std::string> log = log_lines();
    int created = 0;
    for (const std::string& line : log)
        created += line.find("AUTOCREATE : ") != std::string::npos;
    EXPECT_EQ(created, 2) << read_file(path("fendo.log"));
}

TEST_F(AutoCreate, ExistingDirectoryInOtherCaseIsUsedUnchanged)
{
    add_creator("A");
    fs::create_directory(path("newareas/myneware"));
    put("newareas/myneware/OLD.TXT", "old");
    put_new_area_tic("TEST.TIC", NEW_TAG);

    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(names_in("newareas"), Names{"myneware"});
    EXPECT_EQ(names_in("newareas/myneware"), (Names{"FILES.BBS", "OLD.TXT", "TEST.ZIP"}));
    EXPECT_EQ(read_file(path("newareas/myneware/OLD.TXT")), "old");
}

TEST_F(AutoCreate, SenderWithoutGroupsMakesAnAreaItsTicMayNotEnter)
{
    add_creator("");
    put_new_area_tic("TEST.TIC", NEW_TAG);

    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_TRUE(file_exists(path("inbound/TEST.BAD")));
    EXPECT_TRUE(file_exists(path("inbound/TEST.ZIP")));
    EXPECT_TRUE(
        logged('*', "ERROR : Security failure (area " + std::string(NEW_TAG) + " has no group)"));
    StoredArea made = stored_area(NEW_TAG);
    EXPECT_EQ(made.group, '\0');
    EXPECT_EQ(made.connected, Names{CREATOR});
    EXPECT_EQ(names_in("newareas/MYNEWARE"), Names{});
}

TEST_F(AutoCreate, FileInTheWayOfTheDirectoryCreatesNothing)
{
    add_creator("A");
    put("newareas/myneware", "a file, not a directory");
    put_new_area_tic("TEST.TIC", NEW_TAG);
    build_databases();
    auto before = area_file_state();

    RunResult run = run_fendo({}, dir.path());

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_NE(run.out.find("\n  Unable to create directory\n"), std::string::npos) << run.out;
    EXPECT_TRUE(logged('*', "Unable to create : " + path("newareas/MYNEWARE")))
        << read_file(path("fendo.log"));
    EXPECT_TRUE(logged('*', "ERROR : Area not found"));
    EXPECT_TRUE(file_exists(path("inbound/TEST.BAD")));
    EXPECT_EQ(read_file(path("newareas/myneware")), "a file, not a directory");
    EXPECT_EQ(area_file_state(), before);
}

TEST_F(AutoCreate, DirectoryPathLongerThanTheAreaFieldCreatesNothing)
{
    // A new_area_dir of 78 characters, the most its field holds; with a tag it takes 87.
    std::string long_dir = path("newareas/");
    long_dir += std::string(78 - long_dir.size(), 'd');
    fs::create_directory(long_dir);
    config("new_area_dir", toml_str(long_dir));
    add_creator("A");
    put_new_area_tic("TEST.TIC", NEW_TAG);

    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_TRUE(logged('*', "Unable to create : " + long_dir + "/MYNEWARE"))
        << read_file(path("fendo.log"));
    EXPECT_TRUE(file_exists(path("inbound/TEST.BAD")));
    EXPECT_EQ(names_in(fs::relative(long_dir, dir.path())), Names{});
    EXPECT_EQ(stored_areas().size(), 0u);
}

struct RefusedCase {
    const char* name;
    const char* tic_text;  // a TIC from the creator; "FILE" lines announce TEST.ZIP
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string tic_for(const std::string& area_line)
{
    return area_line + "From 2:280/5\r\nFile TEST.ZIP\r\nDesc A test file\r\nPw MAKER\r\n";
}

// Tags that must not become an area: a directory part, a name DOS cannot hold, no tag.
const RefusedCase REFUSED_CASES[] = {
    {"Backslash", "Area NEW\\AREA\r\n"}, {"Slash", "Area NEW/AREA\r\n"},
    {"Colon", "Area C:NEWAREA\r\n"},     {"Dot", "Area .\r\n"},
    {"DotDot", "Area ..\r\n"},           {"ParentPath", "Area ../UP\r\n"},
    {"Star", "Area NEW*\r\n"},           {"Question", "Area NEW?\r\n"},
    {"Quote", "Area NEW\"X\r\n"},        {"Less", "Area NEW<X\r\n"},
    {"Greater", "Area NEW>X\r\n"},       {"Bar", "Area NEW|X\r\n"},
    {"Blank", "Area NEW AREA\r\n"},      {"TrailingBlank", "Area NEWAREA \r\n"},
    {"Tab", "Area NEW\tAREA\r\n"},       {"ControlChar", "Area NEW\x01X\r\n"},
    {"Delete", "Area NEW\x7FX\r\n"},     {"HighByte", "Area NEW\xE9X\r\n"},
    {"EmptyTag", "Area \r\n"},           {"NoAreaLine", ""},
};

class RefusedTag : public AutoCreate, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedTag, CreatesNoAreaAndNoDirectory)
{
    add_creator("A");
    put("inbound/TEST.ZIP", FILE_CONTENT);
    put("inbound/TEST.TIC", tic_for(GetParam().tic_text));
    build_databases();
    auto before = area_file_state();
    Names dirs_before = directories_in(".");

    RunResult run = run_fendo({}, dir.path());

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_TRUE(logged('*', "ERROR : Area not found")) << read_file(path("fendo.log"));
    EXPECT_TRUE(file_exists(path("inbound/TEST.BAD")));
    EXPECT_EQ(names_in("newareas"), Names{});
    EXPECT_EQ(area_file_state(), before);
    EXPECT_EQ(directories_in("."), dirs_before);
}

// The TIC text of the cases with a tag that DOS takes: the area is made.
TEST_F(AutoCreate, TagWithOtherPunctuationIsCreated)
{
    add_creator("A");
    put("inbound/TEST.ZIP", FILE_CONTENT);
    put("inbound/TEST.TIC", tic_for("Area FILE-ECHO_#1!\r\n"));

    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(names_in("inbound"), Names{});
    EXPECT_EQ(read_file(path("newareas/FILE-ECH/TEST.ZIP")), FILE_CONTENT);
    EXPECT_EQ(stored_area("FILE-ECHO_#1!").directory, path("newareas") + "\\FILE-ECH");
}

INSTANTIATE_TEST_SUITE_P(Toss, RefusedTag, ::testing::ValuesIn(REFUSED_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoCreate, WithoutTheRightNoAreaIsMadeAndTheDatabaseIsUntouched)
{
    add_area(AREA);
    add_creator("A", false);
    put_new_area_tic("NEW.TIC", NEW_TAG, "NEW.ZIP", "new");
    // A TIC for an existing area changes no database either.
    put_file_and_tic();
    build_databases();
    auto before = area_file_state();

    RunResult run = run_fendo({}, dir.path());

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_TRUE(file_exists(path("inbound/NEW.BAD")));
    EXPECT_TRUE(logged('*', "ERROR : Area not found"));
    EXPECT_EQ(read_file(path("areas/TESTFILE/TEST.ZIP")), FILE_CONTENT);
    EXPECT_EQ(names_in("newareas"), Names{});
    EXPECT_EQ(area_file_state(), before);
}

// Runs fendo with every file it writes limited to `limit` bytes and SIGXFSZ ignored: a write
// past the limit fails (EFBIG), whoever runs it.
RunResult run_with_file_limit(const std::string& cwd, std::size_t limit)
{
    return run_program("/bin/sh",
                       {"-c", "trap '' XFSZ; exec prlimit --fsize=\"$1\" \"$0\"", FENDO_BINARY,
                        std::to_string(limit)},
                       cwd);
}

TEST_F(AutoCreate, AreaListThatCannotBeWrittenKeepsTheTicForTheNextRun)
{
    // Enough areas that fendo.are outgrows the log and the other files of the run.
    for (int i = 0; i < 60; ++i)
        add_area("AREA" + std::to_string(100 + i));
    add_creator("A");
    put_new_area_tic("A.TIC", "NEWAREA1", "ONE.ZIP", "one");
    put_new_area_tic("B.TIC", "NEWAREA2", "TWO.ZIP", "two");
    build_databases();
    const std::size_t start_size = read_file(path(AREA_FILE)).size();
    // A new area connected to the uplink and the creator: its record, two addresses, the end.
    const std::size_t new_area_size = sizeof(AreaFileRecord) + 2 * 21 + 1;
    // fendo.are can take the first new area, not the second.
    RunResult failed = run_with_file_limit(dir.path(), start_size + new_area_size * 3 / 2);

    EXPECT_EQ(failed.exit_code, 4) << failed.out << failed.err;
    EXPECT_NE(failed.out.find("The TIC is kept for the next run"), std::string::npos) << failed.out;
    std::string log = read_file(path("fendo.log"));
    EXPECT_TRUE(logged('*',
                       "ERROR : Unable to write fendo.are with the new area NEWAREA2 (File "
                       "too large); TIC kept"))
        << log;
    EXPECT_TRUE(logged('+', "AUTOCREATE : NEWAREA1")) << log;
    EXPECT_EQ(log.find("AUTOCREATE : NEWAREA2"), std::string::npos) << log;
    // The second area was taken out again: the save at the end of the run holds the first.
    EXPECT_EQ(log.find("Unable to write fendo.are, its changes"), std::string::npos) << log;
    std::vector<StoredArea> stored = stored_areas();
    EXPECT_EQ(stored.size(), 61u);
    EXPECT_EQ(stored_area("NEWAREA1").connected, (Names{UPLINK, CREATOR}));
    EXPECT_EQ(read_file(path("newareas/NEWAREA1/ONE.ZIP")), "one");
    EXPECT_EQ(names_in("inbound"), (Names{"B.TIC", "TWO.ZIP"}));

    RunResult next = run_fendo({}, dir.path());

    EXPECT_EQ(next.exit_code, 0) << next.out;
    EXPECT_EQ(names_in("inbound"), Names{});
    EXPECT_EQ(read_file(path("newareas/NEWAREA2/TWO.ZIP")), "two");
    EXPECT_EQ(stored_area("NEWAREA2").connected, (Names{UPLINK, CREATOR}));
    EXPECT_EQ(stored_areas().size(), 62u);
    EXPECT_EQ(read_file(path(AREA_FILE)).size(), start_size + 2 * new_area_size);
}

}  // namespace
