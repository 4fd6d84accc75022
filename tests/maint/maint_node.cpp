/*
 * Fills a node directory with the files a maintenance run works on, starts the program there with
 * /MAINT and reads the results back. The put functions write dupe files, outgoing TICs and
 * messages under fixed subdirectories, so a test calls them before it starts a run. Both run
 * methods call build_databases first, then check the exit code and hand back the output. The free
 * functions at the end turn that output, or a list of entry indexes, into lines a test can
 * compare.
 */
#include "maint_node.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Index 7 gives F007.ZIP. put_dupes and entry_names both take their names from here, so what is
// written and what is expected agree.
std::string entry_name(int index)
{
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.ZIP", index);
    return name;
}

constexpr uid_t OTHER_USER = 65534;  // nobody

// Gives the node directory `dir` and everything in it to the other user when the test runs as
// root, and opens it to every user.
void open_to_everyone(const std::string& dir)
{
    // Only root may give files away. lchown changes a link itself, not the file it points to,
    // which may lie outside the node.
    if (geteuid() == 0) {
        EXPECT_EQ(lchown(dir.c_str(), OTHER_USER, OTHER_USER), 0);
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            EXPECT_EQ(lchown(entry.path().c_str(), OTHER_USER, OTHER_USER), 0);
    }
    constexpr fs::perms READ_WRITE = fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read | fs::perms::group_write |
                                     fs::perms::others_read | fs::perms::others_write;
    // Directories need the execute bit to be entered, files do not. fs::permissions follows links,
    // so links are skipped to leave their targets alone.
    fs::permissions(dir, fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (!entry.is_symlink())
            fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : READ_WRITE);
}

}  // namespace

void MaintNode::put_dupes(const std::string& name, const std::vector<long>& ages,
                          const std::string& line_end)
{
    // One reading of the clock serves all entries, so the differences between their ages stay
    // exact.
    std::time_t now = std::time(nullptr);
    std::string text;
    for (size_t i = 0; i < ages.size(); ++i) {
        char line[64];
        // Name, CRC and time, the last two in hexadecimal. With ages {DAY} the only line is
        // F000.ZIP, 1 and the time 86400 seconds ago; i + 1 keeps the CRC from being zero.
        std::snprintf(line, sizeof line, "%s %zX %lX", entry_name(static_cast<int>(i)).c_str(),
                      i + 1, static_cast<long>(now - ages[i]));
        text += line + line_end;
    }
    put("dupes/" + name, text);
}

Lines MaintNode::dupe_names(const std::string& name) const
{
    Lines names;
    for (const std::string& line : split_lines(read_file(path("dupes/" + name)), "\r\n"))
        names.push_back(line.substr(0, line.find(' ')));
    return names;
}

void MaintNode::put_outgoing_tic(const std::string& name, const std::string& file)
{
    put("ticout/" + name,
        tic_text({"Area " + std::string(AREA), "File " + file, "Desc A passed file", "Pw PW3"}));
}

void MaintNode::put_msg(const std::string& name, const StoredMsgText& msg)
{
    put("netmail/" + name, msg.bytes());
}

StoredMsgText MaintNode::our_attach(const std::string& subject)
{
    StoredMsgText msg;
    msg.from_name = "Fendo";
    msg.to_name = "Sysop";
    msg.subject = subject;
    msg.orig_net = 280;
    msg.orig_node = 1;
    msg.dest_net = 280;
    msg.dest_node = 3;
    // 0x0010 is FileAttached and 0x0080 Kill/Sent, 0x0090 together.
    msg.attribute = 0x0010 | 0x0080;
    return msg;
}

RunResult MaintNode::maint(int exit_code)
{
    build_databases();
    RunResult run = run_fendo({"/MAINT"}, dir.path());
    EXPECT_EQ(run.exit_code, exit_code) << run.out << run.err;
    return run;
}

RunResult MaintNode::maint_as_other_user(int exit_code, const std::function<void()>& restrict)
{
    build_databases();
    open_to_everyone(dir.path());
    // Must come after open_to_everyone, which would give back the modes taken away here.
    restrict();
    RunResult run;
    // Root reads files whatever their mode, so the program is started as the other user;
    // --clear-groups also drops root's extra groups.
    if (geteuid() == 0) {
        run = run_program(
            "/usr/bin/setpriv",
            {"--reuid=" + std::to_string(OTHER_USER), "--regid=" + std::to_string(OTHER_USER),
             "--clear-groups", FENDO_BINARY, "/MAINT"},
            dir.path());
    } else {
        run = run_fendo({"/MAINT"}, dir.path());
    }
    EXPECT_EQ(run.exit_code, exit_code) << run.out << run.err;
    return run;
}

Lines transcript_lines(const std::string& out)
{
    return split_lines(out, "\n");
}

bool shows_line(const std::string& out, const std::string& line)
{
    Lines lines = transcript_lines(out);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

Lines entry_names(const std::vector<int>& indexes)
{
    Lines names;
    for (int i : indexes)
        names.push_back(entry_name(i));
    return names;
}
