// Replacing an older file named by a TIC's REPLACES line.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "core/config.h"
#include "listing/file_list.h"
#include "log/log.h"
#include "support/temp_dir.h"
#include "system/fixed_field.h"

namespace {

// Runs replace_file on a temporary area and checks the fate of the old file together with that of
// its list entry. The list names OLD.ZIP twice, once as an entry and once inside the description
// of KEEP.ZIP, so a match elsewhere than at the start of a line would show. One test covers the
// replacement itself; the others cover cases in which file and list must both stay as they were.
// replace_logged changes the global cf for the length of one call.
const std::string LIST =
    "OLD.ZIP      [00] old version\r\n"
    "  second description line\r\n"
    "KEEP.ZIP     [00] replaces OLD.ZIP\r\n";

// An area directory with OLD.ZIP and its FILES.BBS, and a TIC that replaces a file.
class ReplaceFile : public ::testing::Test {
protected:
    ReplaceFile()
    {
        std::filesystem::create_directory(root / "area");
        write_file(root / "area/OLD.ZIP", "old");
        write_file(root / "area/FILES.BBS", LIST);
        set_field(area.directory, (root / "area").c_str());
        set_field(area.list_name, "FILES.BBS");
        set_file_name(&tic, "NEW.ZIP");
        set_replaces_name(&tic, "OLD.ZIP");
    }

    // Runs replace_file with the log open at level 7 only; returns what was logged.
    std::string replace_logged()
    {
        // The whole configuration is copied, so path and levels come back with one assignment
        // after the log is closed.
        Config saved = cf;
        set_field(cf.log_path, (root / "fendo.log").c_str());
        // With the other levels at zero, a message logged at any level but 7 would be missing from
        // the returned text.
        std::memset(cf.log_levels, 0, sizeof cf.log_levels);
        cf.log_levels[7] = 1;
        open_log();
        replace_file(&tic, &area);
        close_log();
        cf = saved;
        return read_file(root / "fendo.log");
    }

    TempDir root;
    AreaRecord area{};
    TicFile tic;
};

TEST_F(ReplaceFile, DeletesTheFileAndItsEntry)
{
    // Lower case must match both the file on disk and the entry. Only the line with the name goes:
    // the area has no list template, so the indented line below it stays.
    set_replaces_name(&tic, "old.zip");
    std::string log = replace_logged();
    EXPECT_FALSE(file_exists(root / "area/OLD.ZIP"));
    EXPECT_EQ(read_file(root / "area/FILES.BBS"),
              "  second description line\r\nKEEP.ZIP     [00] replaces OLD.ZIP\r\n");
    EXPECT_EQ(log.find("File does not exist to replace"), std::string::npos) << log;
}

TEST_F(ReplaceFile, MissingFileIsLoggedAtLevelSevenAndTheListStays)
{
    set_replaces_name(&tic, "GONE.ZIP");
    // The list has an entry for the missing file, which shows that the list is left alone when
    // there is no file to delete.
    write_file(root / "area/FILES.BBS", "GONE.ZIP gone\r\n" + LIST);
    std::string log = replace_logged();
    EXPECT_NE(log.find("\r\n# "), std::string::npos) << log;
    EXPECT_NE(log.find("FENDO File does not exist to replace\r\n"), std::string::npos) << log;
    EXPECT_EQ(read_file(root / "area/FILES.BBS"), "GONE.ZIP gone\r\n" + LIST);
    EXPECT_TRUE(file_exists(root / "area/OLD.ZIP"));
}

// A list that cannot be rewritten (here: another user's, for a user other than root) keeps
// the file it lists, and the failure is returned for the toss to report.
TEST_F(ReplaceFile, ListThatCannotBeRewrittenKeepsTheFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making a list of another user needs root";
    constexpr uid_t NOBODY = 65534;
    // The open modes let the other user read, write and create files here. Ownership is then what
    // stands in the way, hence EPERM below and not EACCES.
    ASSERT_EQ(chmod(root.path().c_str(), 0777), 0);
    ASSERT_EQ(chmod((root / "area").c_str(), 0777), 0);
    ASSERT_EQ(chmod((root / "area/FILES.BBS").c_str(), 0666), 0);
    // Empties the stdio buffers so that the child inherits no pending output it could write a
    // second time.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        // Groups go first and the user last, because a process that has given up root may no
        // longer change its groups. The exit code 99 tells a failed switch from a failed check.
        if (setgroups(0, nullptr) != 0 || setresgid(NOBODY, NOBODY, NOBODY) != 0 ||
            setresuid(NOBODY, NOBODY, NOBODY) != 0)
            _exit(99);
        // errno is read straight after the call, before anything can change it. _exit skips the
        // destructors, so the child does not tear down the fixture the parent still uses.
        _exit(replace_file(&tic, &area) == 0 && errno == EPERM ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_file(root / "area/OLD.ZIP"), "old");
    EXPECT_EQ(read_file(root / "area/FILES.BBS"), LIST);
    // Also shows that no temporary file is left beside the list.
    EXPECT_EQ(names_in(root / "area"), (std::set<std::string>{"FILES.BBS", "OLD.ZIP"}));
}

TEST_F(ReplaceFile, OnlyListsNamedFilesBbs)
{
    std::filesystem::create_directory(root / "lists");
    write_file(root / "lists/FILES.BBS", LIST);
    // Even the full path of the area's own list does not count: the name must be FILES.BBS with no
    // directory part.
    const std::string names[] = {"PICS.LST", root / "area/FILES.BBS", root / "lists/FILES.BBS",
                                 "\\FILES.BBS"};
    for (const std::string& name : names) {
        set_field(area.list_name, name);
        replace_file(&tic, &area);
        EXPECT_TRUE(file_exists(root / "area/OLD.ZIP")) << name;
        EXPECT_EQ(read_file(root / "area/FILES.BBS"), LIST) << name;
        EXPECT_EQ(read_file(root / "lists/FILES.BBS"), LIST) << name;
    }
}

TEST_F(ReplaceFile, NamesWithDirectoryPartsDeleteNothing)
{
    std::filesystem::create_directory(root / "area/sub");
    std::filesystem::create_directory(root / "area/empty");
    write_file(root / "area/sub/OLD.ZIP", "sub");
    // A file waits at the places the names point to, so following one of them would delete
    // something the checks notice. "empty" is there because remove() also deletes an empty
    // directory.
    write_file(root / "OLD.ZIP", "parent");
    const char* names[] = {"..\\OLD.ZIP", "../OLD.ZIP", "sub\\OLD.ZIP", "sub/OLD.ZIP",
                           "C:OLD.ZIP",   ".",          "..",           "empty"};
    for (const char* name : names) {
        set_replaces_name(&tic, name);
        replace_file(&tic, &area);
        EXPECT_TRUE(file_exists(root / "area/OLD.ZIP")) << name;
        EXPECT_TRUE(file_exists(root / "area/sub/OLD.ZIP")) << name;
        EXPECT_TRUE(file_exists(root / "OLD.ZIP")) << name;
        EXPECT_TRUE(std::filesystem::is_directory(root / "area/empty")) << name;
        EXPECT_EQ(read_file(root / "area/FILES.BBS"), LIST) << name;
    }
}

}  // namespace
