// A file list that a toss rewrites (a Replaces line) or appends to, as a sysop may keep it: behind
// a symbolic link, owned by the BBS's user and group, ending in a DOS end-of-file mark.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/toss_node.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

const std::string ENTRY = "TEST.ZIP     [00] A test file\r\n";
const std::string LIST_DIR = "areas/TESTFILE";
const std::string LIST = "areas/TESTFILE/FILES.BBS";

struct ListCase {
    const char* what;
    bool needs_root;
    std::string before;  // the list's bytes, in the file that `make` puts them in
    std::string after;
    // Makes the list of `before` in the node directory `node` (FILES.BBS a link or not).
    std::function<void(TossNodeDir& node, const std::string& before)> make;
};

// The list as a plain file, changed by `change` (a path relative to the node directory).
std::function<void(TossNodeDir&, const std::string&)> plain(
    const std::function<void(const std::string&)>& change = nullptr)
{
    return [change](TossNodeDir& node, const std::string& before) {
        node.put(LIST, before);
        if (change)
            change(node.path(LIST));
    };
}

// FILES.BBS a relative link to lists/testfile.bbs, which is changed by `change`.
std::function<void(TossNodeDir&, const std::string&)> linked(
    const std::function<void(const std::string&)>& change = nullptr)
{
    return [change](TossNodeDir& node, const std::string& before) {
        fs::create_directory(node.path("lists"));
        node.put("lists/testfile.bbs", before);
        if (change)
            change(node.path("lists/testfile.bbs"));
        fs::create_symlink("../../lists/testfile.bbs", node.path(LIST));
    };
}

// The file given to the BBS's user 4321 and group 4322, readable by the group only.
void bbs_owned(const std::string& path)
{
    ASSERT_EQ(chown(path.c_str(), 4321, 4322), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
}

class ListRewrite : public TossNode, public ::testing::WithParamInterface<ListCase> {};

// The toss replaces OLD.ZIP: its entry leaves the list and TEST.ZIP's comes in. The list stays
// what it was on disk: a link stays a link to the same file, which keeps its owner, group and
// mode, and no temporary file is left anywhere.
TEST_P(ListRewrite, ReplacesKeepTheListAsTheSysopKeepsIt)
{
    if (GetParam().needs_root && geteuid() != 0)
        GTEST_SKIP() << "giving the list to another user needs root";
    add_area(AREA, {{"replace_ok", "true"}});
    put("areas/TESTFILE/OLD.ZIP", "old");
    GetParam().make(*this, GetParam().before);
    struct stat link_before, file_before;
    ASSERT_EQ(lstat(path(LIST).c_str(), &link_before), 0);
    ASSERT_EQ(stat(path(LIST).c_str(), &file_before), 0);
    bool is_link = S_ISLNK(link_before.st_mode);
    std::string link_text = is_link ? fs::read_symlink(path(LIST)).string() : "";
    TicText tic;
    tic.replaces = "OLD.ZIP";
    put_file_and_tic(tic);

    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(read_file(path(LIST)), GetParam().after) << run.out;
    EXPECT_EQ(names_in(LIST_DIR), (Names{"FILES.BBS", "TEST.ZIP"}));
    EXPECT_EQ(fs::is_symlink(path(LIST)), is_link);
    if (is_link) {
        EXPECT_EQ(fs::read_symlink(path(LIST)).string(), link_text);
        EXPECT_EQ(names_in("lists"), Names{"testfile.bbs"});
    }
    struct stat file_after;
    ASSERT_EQ(stat(path(LIST).c_str(), &file_after), 0);
    EXPECT_EQ(file_after.st_uid, file_before.st_uid);
    EXPECT_EQ(file_after.st_gid, file_before.st_gid);
    EXPECT_EQ(file_after.st_mode, file_before.st_mode);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListRewrite,
    ::testing::Values(
        ListCase{"Plain", false, "OLD.ZIP      [00] old\r\nOTHER.ZIP    [00] other\r\n",
                 "OTHER.ZIP    [00] other\r\n" + ENTRY, plain()},
        ListCase{"EndMarkAfterNoLineEnd", false,
                 "OTHER.ZIP    [00] other\r\nOLD.ZIP      [00] old\x1A",
                 "OTHER.ZIP    [00] other\r\n" + ENTRY, plain()},
        ListCase{"NoLineEndAfterTheLastEntry", false,
                 "OLD.ZIP      [00] old\r\nOTHER.ZIP    [00] other",
                 "OTHER.ZIP    [00] other\r\n" + ENTRY, plain()},
        ListCase{"SymbolicLink", false, "OLD.ZIP      [00] old\r\nOTHER.ZIP    [00] other\r\n",
                 "OTHER.ZIP    [00] other\r\n" + ENTRY, linked()},
        ListCase{"OwnedByTheBbs", true, "OLD.ZIP      [00] old\r\nOTHER.ZIP    [00] other\r\n",
                 "OTHER.ZIP    [00] other\r\n" + ENTRY, plain(bbs_owned)},
        ListCase{"LinkToAListOwnedByTheBbs", true,
                 "OLD.ZIP      [00] old\r\nOTHER.ZIP    [00] other\r\n\x1A",
                 "OTHER.ZIP    [00] other\r\n" + ENTRY, linked(bbs_owned)}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.what); });

// An entry appended after a last line without line end is found again by the next toss's
// Replaces of the older file, which then leaves the newer entry.
TEST_F(TossNode, LaterReplacesOfAnOlderEntryKeepsTheNewerOne)
{
    add_area(AREA, {{"replace_ok", "true"}});
    put("areas/TESTFILE/OLD.ZIP", "old");
    put(LIST, "OLD.ZIP      [00] old");
    put_file_and_tic();
    ASSERT_EQ(toss().exit_code, 0);
    ASSERT_EQ(read_file(path(LIST)), "OLD.ZIP      [00] old\r\n" + ENTRY);

    TicText later;
    later.file = "LATER.ZIP";
    later.replaces = "OLD.ZIP";
    put("inbound/LATER.ZIP", FILE_CONTENT);
    put_tic(later, "LATER.TIC");
    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(read_file(path(LIST)), ENTRY + "LATER.ZIP    [00] A test file\r\n");
}

}  // namespace
