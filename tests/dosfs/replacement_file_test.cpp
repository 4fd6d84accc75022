// Files replaced as a whole, seen from what they replace: the file behind a symbolic link, its
// owner, group and mode, the limit on the mode, and what a killed replacement leaves.
#include "dosfs/replacement_file.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dosfs/dos_file_type.h"
#include "dosfs/dos_open.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Sets the umask for the life of the object.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(umask(mask)) {}
    ~Umask() { umask(old_); }

private:
    mode_t old_;
};

// lstat of `path`; fails the test when there is nothing.
struct stat lstat_of(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

mode_t mode_of(const std::string& path)
{
    return lstat_of(path).st_mode & 07777;
}

// Runs `action` in a child process, which exits with its result (0 to 255).
int in_child(const std::function<int()>& action)
{
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0)
        _exit(action());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes `text` through a ReplacementFile of `path`; 0 when committed, 1 when it did not
// open, 2 when the commit failed.
int replace_with(const std::string& path, const char* text, Replacing what = Replacing::linked_file,
                 mode_t allowed = 07777)
{
    ReplacementFile out(path, "w", what, allowed);
    if (!out.ok())
        return 1;
    std::fputs(text, out.get());
    return out.commit() ? 0 : 2;
}

class Replacement : public ::testing::Test {
protected:
    Replacement()
    {
        fs::create_directory(tmp / "area");
        fs::create_directory(tmp / "lists");
    }

    // Makes `link` (relative to the directory) a symbolic link holding `to`.
    void link(const std::string& link, const std::string& to)
    {
        ASSERT_EQ(symlink(to.c_str(), (tmp / link).c_str()), 0) << link;
    }

    TempDir tmp;
};

struct LinkCase {
    const char* what;
    std::vector<std::pair<const char*, const char*>> links;  // name, target ('@' = the directory)
    const char* opened;                                      // the path given to the replacement
};

class ReplacementOfALink : public Replacement, public ::testing::WithParamInterface<LinkCase> {
protected:
    // The text of a link as the case gives it, '@' turned into the directory.
    std::string link_text(const char* to) const
    {
        std::string text = to;
        return text[0] == '@' ? tmp.path() + text.substr(1) : text;
    }
};

// The file the links lead to is replaced, beside itself; the links stay as they were, and a
// killed replacement's temporary file is found and removed through them.
TEST_P(ReplacementOfALink, ReplacesTheFileTheLinksLeadTo)
{
    write_file(tmp / "lists/pics.lst", "old\r\n");
    for (const auto& [name, to] : GetParam().links)
        link(name, link_text(to));
    const std::set<std::string> area = names_in(tmp / "area");
    const std::string opened = tmp / GetParam().opened;

    // A replacement whose process is killed leaves its temporary file beside the real list.
    ASSERT_EQ(in_child([&]() -> int {
                  ReplacementFile out(opened, "w");
                  _exit(out.ok() ? 0 : 1);  // before the temporary file is removed
              }),
              0);
    EXPECT_EQ(names_in(tmp / "lists").size(), 2u);
    EXPECT_EQ(remove_replacement_leftovers(opened), 1);
    EXPECT_EQ(names_in(tmp / "lists"), std::set<std::string>{"pics.lst"});

    ASSERT_EQ(replace_with(opened, "new\n"), 0);
    EXPECT_EQ(read_file(tmp / "lists/pics.lst"), "new\r\n");
    for (const auto& [name, to] : GetParam().links) {
        ASSERT_TRUE(fs::is_symlink(tmp / name)) << name;
        EXPECT_EQ(fs::read_symlink(tmp / name).string(), link_text(to));
    }
    EXPECT_EQ(names_in(tmp / "area"), area);
    EXPECT_EQ(names_in(tmp / "lists"), std::set<std::string>{"pics.lst"});
}

INSTANTIATE_TEST_SUITE_P(
    Links, ReplacementOfALink,
    ::testing::Values(
        LinkCase{"Relative", {{"area/FILES.BBS", "../lists/pics.lst"}}, "area/FILES.BBS"},
        LinkCase{"Absolute", {{"area/FILES.BBS", "@/lists/pics.lst"}}, "area/FILES.BBS"},
        LinkCase{"Chain",
                 {{"area/FILES.BBS", "files.lnk"}, {"area/files.lnk", "../lists/pics.lst"}},
                 "area/FILES.BBS"},
        LinkCase{"NamedInAnotherCase", {{"area/FILES.BBS", "../lists/pics.lst"}}, "AREA/files.bbs"},
        LinkCase{"DirectoryLink", {{"area/sub", "../lists"}}, "area/sub/pics.lst"}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.what); });

TEST_F(Replacement, LinkToNothingCreatesTheFileItNames)
{
    link("area/FILES.BBS", "../lists/new.lst");
    ASSERT_EQ(replace_with(tmp / "area/FILES.BBS", "first\n"), 0);
    EXPECT_TRUE(fs::is_symlink(tmp / "area/FILES.BBS"));
    EXPECT_EQ(read_file(tmp / "lists/new.lst"), "first\r\n");
}

TEST_F(Replacement, LinksInACircleFailAndChangeNothing)
{
    link("area/FILES.BBS", "other.bbs");
    link("area/other.bbs", "FILES.BBS");
    ReplacementFile out(tmp / "area/FILES.BBS", "w");
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(names_in(tmp / "area"), (std::set<std::string>{"FILES.BBS", "other.bbs"}));
}

// A copy that stands in for a rename replaces the name, as the rename would.
TEST_F(Replacement, ReplacingTheNameReplacesTheLinkItself)
{
    write_file(tmp / "lists/other.zip", "someone else's");
    link("area/FILE.ZIP", "../lists/other.zip");
    ASSERT_EQ(replace_with(tmp / "area/FILE.ZIP", "payload", Replacing::name), 0);
    EXPECT_FALSE(fs::is_symlink(tmp / "area/FILE.ZIP"));
    EXPECT_EQ(read_file(tmp / "area/FILE.ZIP"), "payload");
    EXPECT_EQ(read_file(tmp / "lists/other.zip"), "someone else's");
}

struct OwnerCase {
    const char* what;
    mode_t mode;
};

class ReplacementOwner : public Replacement, public ::testing::WithParamInterface<OwnerCase> {};

// The owner, group and mode are those of the file behind the link, not the link's nor the
// running user's. A set-group-ID bit survives the change of owner.
TEST_P(ReplacementOwner, KeepsOwnerGroupAndModeOfTheLinkedFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving files to other users needs root";
    const std::string list = tmp / "lists/pics.lst";
    write_file(list, "old\r\n");
    ASSERT_EQ(chown(list.c_str(), 4321, 8765), 0);
    ASSERT_EQ(chmod(list.c_str(), GetParam().mode), 0);
    link("area/FILES.BBS", "../lists/pics.lst");
    ASSERT_EQ(lchown((tmp / "area/FILES.BBS").c_str(), 1111, 2222), 0);

    ASSERT_EQ(replace_with(tmp / "area/FILES.BBS", "new\n"), 0);

    struct stat st = lstat_of(list);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
    EXPECT_EQ(st.st_mode & 07777, GetParam().mode);
    EXPECT_EQ(read_file(list), "new\r\n");
    EXPECT_EQ(lstat_of(tmp / "area/FILES.BBS").st_uid, 1111u);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReplacementOwner,
                         ::testing::Values(OwnerCase{"GroupReadable", 0640},
                                           OwnerCase{"OthersOnly", 0604},
                                           OwnerCase{"SetGroupId", 02750}),
                         [](const ::testing::TestParamInfo<OwnerCase>& info) {
                             return std::string(info.param.what);
                         });

// A user other than root cannot give a file away: a file of another owner is left as it is
// and the replacement fails; a file of its own whose group it may not give gets its own group.
TEST_F(Replacement, WithoutRootOnlyTheGroupMayChange)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making files of other users needs root";
    constexpr uid_t NOBODY = 65534;
    constexpr gid_t NOGROUP = 65534;
    ASSERT_EQ(chmod(tmp.path().c_str(), 0711), 0);
    ASSERT_EQ(chmod((tmp / "lists").c_str(), 0777), 0);
    const std::string own = tmp / "lists/own.lst";
    const std::string foreign = tmp / "lists/foreign.lst";
    write_file(own, "own\r\n");
    write_file(foreign, "foreign\r\n");
    ASSERT_EQ(chown(own.c_str(), NOBODY, 0), 0);
    ASSERT_EQ(chmod(own.c_str(), 0664), 0);
    ASSERT_EQ(chmod(foreign.c_str(), 0666), 0);

    int results = in_child([&] {
        if (setgroups(0, nullptr) != 0 || setresgid(NOGROUP, NOGROUP, NOGROUP) != 0 ||
            setresuid(NOBODY, NOBODY, NOBODY) != 0)
            return 99;
        int own_result = replace_with(own, "new own\n");
        int foreign_result = replace_with(foreign, "new foreign\n");
        bool refused = foreign_result == 1 && errno == EPERM;
        return own_result * 10 + (refused ? 0 : 1 + foreign_result);
    });

    EXPECT_EQ(results, 0) << "own file (tens) and foreign file (ones)";
    struct stat st = lstat_of(own);
    EXPECT_EQ(st.st_uid, NOBODY);
    EXPECT_EQ(st.st_gid, NOGROUP);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(read_file(own), "new own\r\n");
    EXPECT_EQ(read_file(foreign), "foreign\r\n");
    EXPECT_EQ(lstat_of(foreign).st_uid, 0u);
    EXPECT_EQ(names_in(tmp / "lists"), (std::set<std::string>{"foreign.lst", "own.lst"}));
}

struct AllowedCase {
    const char* what;
    int old_mode;  // -1: no old file
    mode_t mask;   // the umask
    mode_t expected;
};

class ReplacementAllowed : public Replacement, public ::testing::WithParamInterface<AllowedCase> {};

// Limited to 0640: a new file gets no more whatever the umask, an old file keeps a stricter mode.
TEST_P(ReplacementAllowed, ModeIsLimited)
{
    const std::string path = tmp / "area/fendo.nod";
    if (GetParam().old_mode >= 0) {
        write_file(path, "old");
        ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(GetParam().old_mode)), 0);
    }
    Umask mask(GetParam().mask);
    ASSERT_EQ(replace_with(path, "new", Replacing::linked_file, 0640), 0);
    EXPECT_EQ(mode_of(path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReplacementAllowed,
                         ::testing::Values(AllowedCase{"NewWithoutMask", -1, 0, 0640},
                                           AllowedCase{"NewUsualMask", -1, 022, 0640},
                                           AllowedCase{"NewStrictMask", -1, 077, 0600},
                                           AllowedCase{"OldReadableByAll", 0644, 0, 0640},
                                           AllowedCase{"OldWritableByAll", 0666, 0, 0640},
                                           AllowedCase{"OldOwnerOnly", 0600, 0, 0600},
                                           AllowedCase{"OldGroupWritable", 0660, 0, 0640}),
                         [](const ::testing::TestParamInfo<AllowedCase>& info) {
                             return std::string(info.param.what);
                         });

TEST_F(Replacement, LimitingAModeTakesOnlyTheBitsBeyondIt)
{
    write_file(tmp / "area/open.tic", "Pw SECRET\r\n");
    write_file(tmp / "area/strict.tic", "Pw SECRET\r\n");
    chmod((tmp / "area/open.tic").c_str(), 0666);
    chmod((tmp / "area/strict.tic").c_str(), 0600);
    EXPECT_EQ(dos_limit_mode(tmp / "AREA/OPEN.TIC", 0640), 0);
    EXPECT_EQ(dos_limit_mode(tmp / "area/strict.tic", 0640), 0);
    EXPECT_EQ(mode_of(tmp / "area/open.tic"), 0640u);
    EXPECT_EQ(mode_of(tmp / "area/strict.tic"), 0600u);
}

TEST_F(Replacement, LimitingAModeLeavesLinksAndOtherNamesAlone)
{
    write_file(tmp / "lists/target", "x");
    chmod((tmp / "lists/target").c_str(), 0666);
    link("area/link.tic", "../lists/target");
    const std::pair<std::string, int> cases[] = {
        {tmp / "area/link.tic", ELOOP}, {tmp / "lists", EINVAL}, {tmp / "area/none.tic", ENOENT}};
    for (const auto& [path, error] : cases) {
        errno = 0;
        EXPECT_EQ(dos_limit_mode(path, 0640), -1) << path;
        EXPECT_EQ(errno, error) << path;
    }
    EXPECT_EQ(mode_of(tmp / "lists/target"), 0666u);
}

TEST_F(Replacement, CreatedFilesGetTheirPermissionsLessTheUmask)
{
    Umask mask(0);
    FilePtr created(dos_create_exact(tmp / "area/TK000001.TIC", "w", 0640));
    FilePtr opened(dos_fopen(tmp / "area/TK000002.TIC", "w", 0640));
    FilePtr plain(dos_fopen(tmp / "area/FILES.BBS", "w"));
    ASSERT_TRUE(created && opened && plain);
    EXPECT_EQ(mode_of(tmp / "area/TK000001.TIC"), 0640u);
    EXPECT_EQ(mode_of(tmp / "area/TK000002.TIC"), 0640u);
    EXPECT_EQ(mode_of(tmp / "area/FILES.BBS"), 0666u);
}

}  // namespace
