// --drive: DOS drive-letter paths rewritten to Linux directories on build and on dump.
#include <gtest/gtest.h>

#include <string>

#include "core/area.h"
#include "core/area_file.h"
#include "core/config.h"
#include "drive_map.h"
#include "fendocfg_fixture.h"
#include "system/fixed_field.h"

namespace {

// Turns DOS paths on mapped drives into Linux paths and checks the result at three points: in
// DriveMap itself, in the databases that build writes and in the text that dump prints. Rewrite
// pairs an input with its result for the direct test, while the tests of the program start from
// DOS_NODE_TOML or a single long path. Built files are read back with the program's own loaders,
// which fill the global `cf`, so a test that loads it also frees its lists.
struct Rewrite {
    const char* path;
    const char* expected;
};

// The paths of a DOS configuration, some on mapped drives.
const char* const DOS_NODE_TOML = R"([config]
inbound_dir = 'C:\FIDO\IN'
tic_out_dir = 'c:\fido\out'
netmail_dir = 'D:\MAIL'
dupe_dir = 'E:\DUPES'
unknown_reply_file = '.\FENUNKN.TXT'
[[report]]
template = 'C:\TPL\NEW.TPL'
[[domain]]
outbound = 'C:\BT\OUT'
[[area]]
name = "MISC"
directory = 'D:\FILES\MISC'
list_name = 'C:\LISTS\MISC.BBS'
)";

}  // namespace

TEST(DriveMap, RewritesMappedDrivesOnly)
{
    DriveMap drives;
    // The slash at the end must not be doubled: C:\FIDO\IN becomes /srv/fido/FIDO/IN, and a bare
    // C: becomes /srv/fido.
    ASSERT_TRUE(drives.add("C=/srv/fido/"));
    // A lower-case letter maps the same drive as a capital. With the root as target, D:\MAIL gives
    // /MAIL and D: gives "/", not an empty path.
    ASSERT_TRUE(drives.add("d=/"));
    ASSERT_TRUE(drives.add("E=rel"));
    // The drive must be a single letter and the directory must not be empty; the refused entries
    // leave the three mappings above in force.
    EXPECT_FALSE(drives.add("CC=/x"));
    EXPECT_FALSE(drives.add("C="));
    EXPECT_FALSE(drives.add("1=/x"));
    // Only the drive part is mapped and '\' turned to '/'; the letter case of the rest stays.
    // C:FILES gets a separator although it has none, and a path without a mapped drive keeps even
    // its backslashes.
    const Rewrite cases[] = {
        {"C:\\FIDO\\IN", "/srv/fido/FIDO/IN"},
        {"c:\\fido\\in\\", "/srv/fido/fido/in/"},
        {"C:FILES", "/srv/fido/FILES"},
        {"C:", "/srv/fido"},
        {"D:\\MAIL", "/MAIL"},
        {"D:", "/"},
        {"E:\\X\\Y", "rel/X/Y"},
        {"F:\\UNMAPPED", "F:\\UNMAPPED"},
        {".\\FENUNKN.TXT", ".\\FENUNKN.TXT"},
        {"inbound", "inbound"},
        {"", ""},
    };
    for (const Rewrite& c : cases)
        EXPECT_EQ(drives.rewrite(c.path), c.expected) << c.path;
}

TEST(FendocfgDrive, BuildRewritesMappedPaths)
{
    TempDir dir;
    RunResult r =
        build_node(dir.path(), DOS_NODE_TOML, {"--drive", "C=/srv/fido", "--drive", "d=/srv/d"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(load_config_from(dir / "fendo.cfg", [] { return false; }), CONFIG_READ);
    EXPECT_EQ(field_text(cf.inbound_dir), "/srv/fido/FIDO/IN");
    EXPECT_EQ(field_text(cf.tic_out_dir), "/srv/fido/fido/out");
    EXPECT_EQ(field_text(cf.netmail_dir), "/srv/d/MAIL");
    // E: is not mapped in this run, so the path is stored unchanged, backslashes included.
    EXPECT_EQ(field_text(cf.dupe_dir), "E:\\DUPES");
    EXPECT_EQ(field_text(cf.unknown_reply_file), ".\\FENUNKN.TXT");
    EXPECT_EQ(field_text(cf.reports[0].template_path), "/srv/fido/TPL/NEW.TPL");
    ASSERT_NE(cf.domains, nullptr);
    EXPECT_EQ(field_text(cf.domains->outbound), "/srv/fido/BT/OUT");
    // `cf` is global and outlives the test, so its lists are released here.
    free_config_lists(&cf);
    AreaRecord* area = nullptr;
    ASSERT_EQ(load_areas_from(dir / "fendo.are", &area).status, DatabaseLoad::loaded);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(field_text(area->directory), "/srv/d/FILES/MISC");
    EXPECT_EQ(field_text(area->list_name), "/srv/fido/LISTS/MISC.BBS");
    free_area(area);
}

TEST(FendocfgDrive, DumpRewritesMappedPathsAndItsBuildKeepsThem)
{
    TempDir dir;
    // Built without --drive, so the databases hold the DOS paths and the rewriting below is the
    // work of dump alone.
    RunResult r = build_node(dir.path(), DOS_NODE_TOML);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string cfg = read_file(dir / "fendo.cfg");
    // Bytes behind the old text go with it: the rewritten field is filled anew.
    cfg[offsetof(ConfigRecord, inbound_dir) + 40] = 'Z';
    write_file(dir / "fendo.cfg", cfg);

    RunResult dump = dump_node(dir.path(), {"--drive", "C=/srv/fido"});
    ASSERT_EQ(dump.exit_code, 0) << dump.err;
    EXPECT_NE(dump.out.find("inbound_dir = \"/srv/fido/FIDO/IN\"\n"), std::string::npos)
        << dump.out;
    EXPECT_NE(dump.out.find("netmail_dir = 'D:\\MAIL'\n"), std::string::npos);
    EXPECT_NE(dump.out.find("outbound = \"/srv/fido/BT/OUT\"\n"), std::string::npos);
    EXPECT_NE(dump.out.find("list_name = \"/srv/fido/LISTS/MISC.BBS\"\n"), std::string::npos);
    // A stray byte kept behind the text would have to appear as a raw entry.
    EXPECT_EQ(dump.out.find("raw ="), std::string::npos) << dump.out;

    // The dump is built again without --drive: the paths in it are Linux paths already and must
    // pass through unchanged.
    TempDir rebuilt;
    RunResult build = build_node(rebuilt.path(), dump.out);
    ASSERT_EQ(build.exit_code, 0) << build.err;
    ASSERT_EQ(load_config_from(rebuilt / "fendo.cfg", [] { return false; }), CONFIG_READ);
    EXPECT_EQ(field_text(cf.inbound_dir), "/srv/fido/FIDO/IN");
    EXPECT_EQ(field_text(cf.reports[0].template_path), "/srv/fido/TPL/NEW.TPL");
    free_config_lists(&cf);
}

TEST(FendocfgDrive, PathTooLongAfterRewritingIsRejected)
{
    TempDir dir;
    // 3 + 70 = 73 characters fit the limit of 79, but the mapped path has 21 + 1 + 70 = 92. So the
    // path only becomes too long through the rewriting.
    std::string dos = "C:\\" + std::string(70, 'X');
    std::string linux_dir = "/" + std::string(20, 'l');
    std::string mapped = linux_dir + "/" + std::string(70, 'X');
    std::string toml = "[config]\ninbound_dir = '" + dos + "'\n";

    RunResult build = build_node(dir.path(), toml, {"--drive", "C=" + linux_dir});
    EXPECT_EQ(build.exit_code, 2);
    EXPECT_EQ(build.err, "node.toml:2: config.inbound_dir: \"" + mapped + "\" (from '" + dos +
                             "') is longer than 79 characters\n");
    // A refused build must not leave a database behind.
    EXPECT_FALSE(file_exists(dir / "fendo.cfg"));

    ASSERT_EQ(build_node(dir.path(), toml).exit_code, 0);
    RunResult dump = dump_node(dir.path(), {"--drive", "C=" + linux_dir});
    EXPECT_EQ(dump.exit_code, 2);
    EXPECT_EQ(dump.err, dir / "fendo.cfg" + ": config.inbound_dir: \"" + mapped + "\" (from '" +
                            dos + "') is longer than 79 characters\n");
    // The fault is found before the first line is printed, so no half dump reaches a file that
    // standard output is sent to.
    EXPECT_EQ(dump.out, "");
}
