// Whole runs of fendo followed by a rebuild from node.toml: what FenMan and automatic area
// creation changed in fendo.are is kept, or the build refuses and writes nothing; the build
// waits for a run of fendo that holds the run lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/address_list.h"
#include "core/area.h"
#include "core/area_file.h"
#include "core/node.h"
#include "core/node_file.h"
#include "dosfs/file_lock.h"
#include "support/stored_msg.h"
#include "support/toss_node.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The system that manages its areas through FenMan (and may delete areas), and the one whose
// TICs create areas.
constexpr const char* MANAGER = "2:280/5";
constexpr const char* MANAGER_PW = "PASSWD";
constexpr const char* CREATOR = "2:280/6";
constexpr const char* CREATOR_PW = "MAKER";
// What fendocfg keeps of the last build beside the databases: its areas and its nodes.
constexpr const char* BUILD_RECORD = "fendocfg.are";
constexpr const char* NODE_RECORD = "fendocfg.nod";
// The exit code of a build that refuses to lose a change of fendo.
constexpr int EXIT_REFUSED = 3;

// What the build must leave alone when it refuses.
struct NodeFiles {
    std::string cfg, are, nod, record, node_record;
    bool operator==(const NodeFiles&) const = default;
};

class Rebuild : public TossNode {
protected:
    // Areas FILES, OTHER (the uplink connected) and OLDAREA (the uplink and the manager).
    void SetUp() override
    {
        add_area("FILES");
        add_area("OTHER");
        add_area("OLDAREA",
                 {{"connected", "[" + toml_str(UPLINK) + ", " + toml_str(MANAGER) + "]"}});
        add_node(MANAGER, MANAGER_PW, "A", {{"mgr_allowed", "true"}, {"mgr_delete", "true"}});
        add_node(CREATOR, CREATOR_PW, "A", {{"autocreate", "true"}});
    }

    // A FenMan request of the manager (or of 2:280/`node` with `password`) with `lines`, stored
    // as netmail/1.msg.
    void put_request(const Lines& lines, int16_t node = 5,
                     const std::string& password = MANAGER_PW) const
    {
        StoredMsgText msg;
        msg.subject = password;
        msg.orig_net = 280;
        msg.orig_node = node;
        msg.dest_net = 280;
        msg.dest_node = 1;
        msg.lines = lines;
        put("netmail/1.msg", msg.bytes());
    }

    // A TIC of the creator for the unknown area `tag`, with its file.
    void put_creating_tic(const std::string& tag) const
    {
        TicText tic;
        tic.area = tag;
        tic.from = CREATOR;
        tic.pw = CREATOR_PW;
        put_file_and_tic(tic);
    }

    // Builds from the fixture's description and runs fendo; the run must succeed.
    void build_and_run()
    {
        RunResult run = toss();
        ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    }

    // `fendocfg build node.toml` in the node directory, with `extra` arguments.
    RunResult rebuild(const Lines& extra = {}) const
    {
        Lines args{"build", "node.toml"};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_fendocfg(args, dir.path());
    }

    // Replaces the line of `key` in the [[area]] table of `tag` in node.toml by `line`, or
    // removes the whole table when `line` is empty.
    void edit_area(const std::string& tag, const std::string& key, const std::string& line) const
    {
        std::string toml = read_file(path("node.toml"));
        std::size_t name = toml.find("name = " + toml_str(tag) + "\n");
        ASSERT_NE(name, std::string::npos) << toml;
        std::size_t begin = toml.rfind("[[area]]", name);
        std::size_t end = toml.find("\n\n", name) + 2;
        if (line.empty()) {
            toml.erase(begin, end - begin);
        } else {
            std::size_t at = toml.find("\n" + key + " = ", begin) + 1;
            ASSERT_LT(at, end) << key;
            toml.replace(at, toml.find('\n', at) - at, line);
        }
        put("node.toml", toml);
    }

    // The connected systems of each area of fendo.are, "TAG: 2:280/2 2:280/5", in tag order.
    Lines areas() const
    {
        AreaRecord* head = nullptr;
        DatabaseLoad load = load_areas_from(path(AREA_FILE), &head);
        EXPECT_EQ(load.status, DatabaseLoad::loaded);
        Lines out;
        while (AreaRecord* area = head) {
            std::string line = std::string(area->name) + ":";
            Address a;
            char text[64];
            for (Address* p = first_addr_in_list(area->connected, &a); p;
                 p = next_addr_in_list(area->connected, &a))
                line += std::string(" ") + addr2str(text, p, 0);
            out.push_back(line);
            head = area->next;
            free_area(area);
        }
        return out;
    }

    // True when fendo.nod has the files of 2:280/`node` paused.
    bool paused(int16_t node = 5) const
    {
        NodeRecord* head = nullptr;
        EXPECT_EQ(load_nodes_from(path(NODE_FILE), &head).status, DatabaseLoad::loaded);
        bool found = false;
        for (const NodeRecord* n = head; n; n = n->next)
            found = found || (n->address.node == node && n->paused);
        free_nodes(head);
        return found;
    }

    NodeFiles node_files() const
    {
        return {read_file(path("fendo.cfg")), read_file(path("fendo.are")),
                read_file(path("fendo.nod")), read_file(path(BUILD_RECORD)),
                read_file(path(NODE_RECORD))};
    }
};

// Lines `a` with `added` put in their sorted place.
Lines with(Lines a, const std::string& added)
{
    a.push_back(added);
    std::sort(a.begin(), a.end());
    return a;
}

// One change that fendo makes to fendo.are in a run.
struct FendoChange {
    const char* name;
    Lines request;         // a FenMan request of the manager (none when empty)
    const char* tic_area;  // a TIC that creates this area (none when null)
    Lines areas_after;     // fendo.are after the run
    bool paused;           // the manager's files after the run
    const char* kept;      // what the build says it kept
};

void PrintTo(const FendoChange& c, std::ostream* os)
{
    *os << c.name;
}

class KeptChange : public Rebuild, public testing::WithParamInterface<FendoChange> {};

// The sysop adds an area to node.toml after fendo changed another one: both survive the build,
// and a second build still keeps fendo's change.
TEST_P(KeptChange, SurvivesARebuildWithAnAreaAddedInTheDescription)
{
    const FendoChange& c = GetParam();
    if (!c.request.empty())
        put_request(c.request);
    if (c.tic_area)
        put_creating_tic(c.tic_area);
    build_and_run();
    ASSERT_EQ(areas(), c.areas_after);
    ASSERT_EQ(paused(), c.paused);

    add_area("NEWAREA");
    build_databases();
    EXPECT_EQ(areas(), with(c.areas_after, "NEWAREA: 2:280/2"));
    EXPECT_EQ(paused(), c.paused);

    RunResult again = rebuild();
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(areas(), with(c.areas_after, "NEWAREA: 2:280/2"));
    EXPECT_EQ(paused(), c.paused);
    EXPECT_NE(again.out.find(std::string("fendocfg build: kept fendo's change: ") + c.kept),
              std::string::npos)
        << again.out;
    // That change alone.
    EXPECT_EQ(again.out.find("kept fendo's change", again.out.find("kept fendo's change") + 1),
              std::string::npos)
        << again.out;
    EXPECT_NE(again.out.find("fendocfg dump"), std::string::npos) << again.out;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeptChange,
    testing::Values(FendoChange{"FenManConnect",
                                {"+OTHER"},
                                nullptr,
                                {"FILES: 2:280/2", "OLDAREA: 2:280/2 2:280/5",
                                 "OTHER: 2:280/2 2:280/5"},
                                false,
                                "area OTHER: 2:280/5 connected"},
                    FendoChange{"FenManDisconnect",
                                {"-OLDAREA"},
                                nullptr,
                                {"FILES: 2:280/2", "OLDAREA: 2:280/2", "OTHER: 2:280/2"},
                                false,
                                "area OLDAREA: 2:280/5 disconnected"},
                    FendoChange{"FenManDelete",
                                {"^OLDAREA"},
                                nullptr,
                                {"FILES: 2:280/2", "OTHER: 2:280/2"},
                                false,
                                "area OLDAREA: deleted"},
                    FendoChange{"AutomaticCreation",
                                {},
                                "NEWTIC",
                                {"FILES: 2:280/2", "NEWTIC: 2:280/2 2:280/5 2:280/6",
                                 "OLDAREA: 2:280/2 2:280/5", "OTHER: 2:280/2"},
                                false,
                                "area NEWTIC: created, connected to 2:280/2 2:280/5 2:280/6"},
                    FendoChange{"FenManPause",
                                {"%PAUSE"},
                                nullptr,
                                {"FILES: 2:280/2", "OLDAREA: 2:280/2 2:280/5", "OTHER: 2:280/2"},
                                true,
                                "node 2:280/5: files paused"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fendo connects a system to an area whose settings and connected list node.toml changes too:
// node.toml's settings, and both connections.
TEST_F(Rebuild, BothSidesChangingOneAreaKeepBothConnections)
{
    put_request({"+FILES"});
    build_and_run();
    edit_area("FILES", "connected", "connected = [\"2:280/2\", \"2:280/9\"]");
    edit_area("FILES", "description", "description = \"Renamed\"");
    RunResult r = rebuild();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(areas(), (Lines{"FILES: 2:280/2 2:280/5 2:280/9", "OLDAREA: 2:280/2 2:280/5",
                              "OTHER: 2:280/2"}));
    RunResult dump = run_fendocfg({"dump"}, dir.path());
    EXPECT_NE(dump.out.find("description = \"Renamed\""), std::string::npos) << dump.out;
}

// node.toml pauses a node's files and FenMan resumes them: the build keeps them going until
// node.toml says so too; from then on node.toml's own change of the flag wins.
TEST_F(Rebuild, ResumeOfFenManIsKeptUntilTheDescriptionHoldsIt)
{
    add_node("2:280/7", "SEVEN", "A", {{"mgr_allowed", "true"}, {"paused", "true"}});
    put_request({"%RESUME"}, 7, "SEVEN");
    build_and_run();
    ASSERT_FALSE(paused(7));

    RunResult kept = rebuild();
    ASSERT_EQ(kept.exit_code, 0) << kept.err;
    EXPECT_FALSE(paused(7));
    EXPECT_NE(kept.out.find("fendocfg build: kept fendo's change: node 2:280/7: files sent again"),
              std::string::npos)
        << kept.out;

    std::string toml = read_file(path("node.toml"));
    std::size_t flag = toml.find("paused = true");
    ASSERT_NE(flag, std::string::npos) << toml;
    put("node.toml", toml.replace(flag, 13, "paused = false"));
    RunResult held = rebuild();
    ASSERT_EQ(held.exit_code, 0) << held.err;
    EXPECT_FALSE(paused(7));
    EXPECT_EQ(held.out.find("kept fendo's change"), std::string::npos) << held.out;

    put("node.toml", read_file(path("node.toml")).replace(flag, 14, "paused = true"));
    RunResult paused_again = rebuild();
    ASSERT_EQ(paused_again.exit_code, 0) << paused_again.err;
    EXPECT_TRUE(paused(7));
}

// A change that the build cannot carry: the fendo change, what the sysop then changes in
// node.toml, and what the refusal names.
struct Refusal {
    const char* name;
    Lines request;
    // The sysop's edit: the tag, the key and its new line ("" removes the area).
    const char* tag;
    const char* key;
    const char* line;
    bool drop_record;   // the record of the last build is gone (an older fendocfg built it)
    bool cut_areas;     // fendo.are is cut
    Lines named;        // lines of standard error
    Lines overwritten;  // fendo.are after `build --overwrite`
};

void PrintTo(const Refusal& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedChange : public Rebuild, public testing::WithParamInterface<Refusal> {};

TEST_P(RefusedChange, WritesNothingAndNamesTheChange)
{
    const Refusal& c = GetParam();
    put_request(c.request);
    build_and_run();
    edit_area(c.tag, c.key, c.line);
    if (c.drop_record) {
        fs::remove(path(BUILD_RECORD));
        fs::remove(path(NODE_RECORD));
    }
    if (c.cut_areas)
        put("fendo.are", read_file(path("fendo.are")).substr(0, 500));
    const NodeFiles before = node_files();
    const std::vector<std::string> names = names_in(".");

    RunResult r = rebuild();
    EXPECT_EQ(r.exit_code, EXIT_REFUSED) << r.out << r.err;
    EXPECT_EQ(node_files(), before);
    EXPECT_EQ(names_in("."), names);
    for (const std::string& line : c.named)
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    EXPECT_NE(r.err.find("fendocfg build: nothing was written"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("fendocfg dump"), std::string::npos) << r.err;

    // The sysop who wants node.toml as it is says so.
    RunResult forced = rebuild({"--overwrite"});
    EXPECT_EQ(forced.exit_code, 0) << forced.err;
    EXPECT_EQ(areas(), c.overwritten);
    EXPECT_EQ(rebuild().exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedChange,
    testing::Values(
        Refusal{"DeletedByFendoChangedInTheDescription",
                {"^OLDAREA"},
                "OLDAREA",
                "description",
                "description = \"Still wanted\"",
                false,
                false,
                {"fendocfg build: area OLDAREA: fendo deleted it since the last build, but "
                 "node.toml changes it"},
                {"FILES: 2:280/2", "OLDAREA: 2:280/2 2:280/5", "OTHER: 2:280/2"}},
        Refusal{"ConnectedByFendoRemovedFromTheDescription",
                {"+OTHER"},
                "OTHER",
                "",
                "",
                false,
                false,
                {"fendocfg build: area OTHER: node.toml removes it, but fendo changed it since "
                 "the last build (2:280/5 connected)"},
                {"FILES: 2:280/2", "OLDAREA: 2:280/2 2:280/5"}},
        Refusal{"NoRecordOfTheLastBuild",
                {"+OTHER"},
                "FILES",
                "description",
                "description = \"Renamed\"",
                true,
                false,
                {"no record of the last build", "fendocfg build: area FILES: the settings differ",
                 "fendocfg build: area OTHER: 2:280/5 is connected in fendo.are only"},
                {"FILES: 2:280/2", "OLDAREA: 2:280/2 2:280/5", "OTHER: 2:280/2"}},
        Refusal{"DamagedAreaFile",
                {"+OTHER"},
                "FILES",
                "description",
                "description = \"Renamed\"",
                false,
                true,
                {"fendo.are is damaged: it ends inside the record at byte 418"},
                {"FILES: 2:280/2", "OLDAREA: 2:280/2 2:280/5", "OTHER: 2:280/2"}},
        // fendo.are is as node.toml describes it; fendo.nod is not.
        Refusal{"PausedWithoutRecordOfTheLastBuild",
                {"%PAUSE"},
                "FILES",
                "description",
                "description = \"Files of FILES\"",
                true,
                false,
                {"fendo.nod differs from node.toml, and there is no record of the last build",
                 "fendocfg build: node 2:280/5: its files are paused in fendo.nod only"},
                {"FILES: 2:280/2", "OLDAREA: 2:280/2 2:280/5", "OTHER: 2:280/2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a record of the last build, a node.toml that describes fendo.are as it is builds,
// and the next build has its record.
TEST_F(Rebuild, NodeOfAnOlderBuildIsTakenWhenTheDescriptionMatches)
{
    build_databases();
    fs::remove(path(BUILD_RECORD));
    fs::remove(path(NODE_RECORD));
    RunResult r = rebuild();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(file_exists(path(BUILD_RECORD)));
    EXPECT_TRUE(file_exists(path(NODE_RECORD)));
}

// What a build or a run killed while writing left beside the files goes with the next build.
TEST_F(Rebuild, BuildClearsTheTemporaryFilesOfAKilledWrite)
{
    build_databases();
    const std::vector<std::string> names = names_in(".");
    for (const char* name : {"fendo.cfg", "fendo.nod", "fendo.are", "fendocfg.are", "fendocfg.nod"})
        put(std::string(name) + ".~Ab12Cd", "cut");
    put("fendo.are.~short", "not one of ours");
    RunResult r = rebuild();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(names_in("."), with(names, "fendo.are.~short"));
}

// A run of fendo holds the run lock: the build waits for it and then writes.
TEST_F(Rebuild, BuildWaitsForTheRunLock)
{
    build_databases();
    const std::string are = read_file(path("fendo.are"));
    put("node.toml", read_file(path("node.toml")) + "[[area]]\nname = \"NEWAREA\"\n");
    FileLock run_lock;
    ASSERT_EQ(run_lock.try_lock(path("fendo.lck")), LockTry::taken);

    StartedProgram build(FENDOCFG_BINARY, {"build", "node.toml"}, dir.path());
    ASSERT_TRUE(build.wait_for_output("waiting for the run of fendo"));
    EXPECT_EQ(read_file(path("fendo.are")), are);
    run_lock.release();
    RunResult r = build.finish();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(areas().size(), 4u);
}

// The manual page's `flock fendo.lck fendocfg build node.toml`: the build takes the lock that
// flock holds for it and does not wait for itself.
TEST_F(Rebuild, BuildUnderFlockOfTheRunLock)
{
    build_databases();
    RunResult r = run_program(
        "/usr/bin/flock", {"fendo.lck", FENDOCFG_BINARY, "build", "node.toml"}, dir.path(), "", 20);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("waiting"), std::string::npos) << r.out;
}

}  // namespace
