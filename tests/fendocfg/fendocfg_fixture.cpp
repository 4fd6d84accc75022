// Node descriptions and helpers shared by the fendocfg tests.
#include "fendocfg_fixture.h"

#include <gtest/gtest.h>

std::string example_toml()
{
    // The tests run fendocfg inside temporary directories, so this path must hold from there too
    // and not only from the source tree.
    return std::string(FENDO_SOURCE_DIR) + "/examples/node.toml";
}

// The values are checked one by one in ProgramView.EveryKeyLandsInItsField, so a change here needs
// one there. A `raw` table maps a byte offset in the record to hexadecimal bytes: 844 = "c0ffee"
// stores c0, ff and ee from offset 844 on. ALLFIELDS lists 2:250/3 before 2:250/2 so that a reader
// can see the stored order differ from the written one.
const char* const FULL_NODE_TOML = R"(# every key set
[config]
cfg_version = 1
cfg_revision = 3
default_list_template = "%-12NAME% %DESC%"
default_list_name = "FILES.LST"
wait_busy = true
outbound_type = 2
crc_check = false
dupe_check = false
always_intl = false
mgr_kill_requests = false
mgr_kill_replies = false
separate_attaches = true
bbs_type = 1
default_flavour = "C"
tic_out_dir = "/fido/tic_out"
inbound_dir = "/fido/inbound"
new_area_dir = "/fido/new"
netmail_dir = "/fido/netmail"
log_path = "/fido/log/fendo.log"
log_levels = [0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1]
dupe_dir = "/fido/dupes"
holding_dir = "/fido/hold"
ra_dir = "/fido/ra"
skip_seen_systems = true
unknown_reply_file = "/fido/txt/unknown.txt"
password_reply_file = "/fido/txt/password.txt"
help_reply_file = "/fido/txt/help.txt"
akas = ["2:250/1@fidonet", "2:250/1.5@fidonet", "44:100/1@othernet"]
raw = { 844 = "c0ffee" }

[[report]]
dest = "2:250/0@fidonet"
orig = "2:250/1@fidonet"
groups = "AB"
template = "/fido/txt/report.tpl"
origin_text = "The Example Node"
area_tag = "FILES.NEW"
subject = "New files"
to_name = "All"
include_hatched = true
enabled = true

[[report]]

[[report]]
dest = "44:100/0@othernet"
orig = "44:100/1@othernet"
groups = "C"
template = "/fido/txt/other.tpl"
origin_text = "Other side"
area_tag = ""
subject = "Other files"
to_name = "Sysop"
include_hatched = false
enabled = true
raw = { 0 = "01020304" }

[[domain]]
name = "fidonet"
zone = 2
outbound = "/fido/outbound"

[[domain]]
name = "othernet"
zone = 44
outbound = "/fido/othernet"
raw = { 94 = "aabbccdd" }

[[area]]
name = "ALLFIELDS"
secondary = "COPY"
description = "Every field set"
directory = "/fido/areas/all"
list_template = "%NAME% %DESC%"
list_name = "/fido/lists/all.lst"
passthru = true
group = "C"
forward_group = "D"
dupe_check = false
replace_ok = true
aka_index = 2
dupe_max_count = 500
dupe_max_days = -3
ra_area = 12
connected = ["2:250/3@fidonet", "2:250/2", { address = "44:100/7@othernet", raw = { 19 = "5a" } }]
raw = { 365 = "07", 380 = "0102030405060708" }

[[area]]
name = "COPY"
directory = "/fido/areas/copy"
connected = []

[[node]]
address = "2:250/2@fidonet"
groups = "ABC"
forward_groups = "AC"
autoadd_groups = "C"
password = "PASSWORD"
files_only = true
mgr_allowed = true
autocreate = true
paused = true
mgr_delete = true
point_seenbys = false
flavour = "D"
raw = { 101 = "ff", 275 = "4243" }

[[node]]
address = "44:100/7@othernet"
flavour = ""
)";

DatabaseFiles read_databases_in(const std::string& dir)
{
    // The order must match the members of DatabaseFiles, cfg, are and nod, as they are filled by
    // position.
    return {read_file(dir + "/fendo.cfg"), read_file(dir + "/fendo.are"),
            read_file(dir + "/fendo.nod")};
}

void write_databases_in(const std::string& dir, const DatabaseFiles& files)
{
    // Writes all three, a member that is "" too, so a file that was missing when read is not kept
    // missing.
    write_file(dir + "/fendo.cfg", files.cfg);
    write_file(dir + "/fendo.are", files.are);
    write_file(dir + "/fendo.nod", files.nod);
}

RunResult build_node(const std::string& dir, const std::string& toml,
                     const std::vector<std::string>& extra)
{
    // The description stays in `dir` as node.toml, and a second build in the same directory
    // replaces it.
    write_file(dir + "/node.toml", toml);
    std::vector<std::string> args{"build", "node.toml"};
    // Extra arguments follow the file name, so options given by a test come last on the command
    // line.
    args.insert(args.end(), extra.begin(), extra.end());
    return run_fendocfg(args, dir);
}

RunResult dump_node(const std::string& dir, const std::vector<std::string>& extra)
{
    // `dir` should be absolute, because the command starts in "/".
    std::vector<std::string> args{"dump", "-C", dir};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_fendocfg(args, "/");
}

DatabaseFiles rebuild_from_dump(const std::string& dir)
{
    // The dump's standard output is itself a node description, which is what makes the round trip
    // possible.
    RunResult dump = dump_node(dir);
    // EXPECT and not ASSERT, because the function returns a value. After a failure it goes on, and
    // the build error below shows the dump as well.
    EXPECT_EQ(dump.exit_code, 0) << dump.err;
    // A directory of its own, so that a file the second build fails to write cannot be mistaken
    // for one left by the first.
    TempDir rebuilt;
    RunResult build = build_node(rebuilt.path(), dump.out);
    EXPECT_EQ(build.exit_code, 0) << build.err << "\n" << dump.out;
    // Reads the bytes into strings before `rebuilt` goes out of scope.
    return read_databases_in(rebuilt.path());
}
