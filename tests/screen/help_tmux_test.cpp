// fendo /? on a real terminal: run in a detached tmux pane of 80 x 30, the pane must show the
// drawn help screen row by row.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run.h"
#include "support/temp_dir.h"
#include "version.h"

namespace {

std::string find_in_path(const std::string& name)
{
    const char* path = getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

// A tmux server of its own, its socket in the test's directory, killed with everything in it
// when the test ends.
class TmuxServer {
public:
    TmuxServer(std::string tmux, std::string cwd)
        : tmux_(std::move(tmux)),
          cwd_(std::move(cwd)),
          socket_(cwd_ + "/tmux.sock"),
          session_("fendo-help-" + std::to_string(getpid()))
    {
    }
    ~TmuxServer() { run({"kill-server"}); }
    TmuxServer(const TmuxServer&) = delete;
    TmuxServer& operator=(const TmuxServer&) = delete;

    RunResult run(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"-S", socket_, "-f", "/dev/null"});
        return run_program(tmux_, args, cwd_, "", 20);
    }
    const std::string& session() const { return session_; }

private:
    std::string tmux_, cwd_, socket_, session_;
};

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

TEST(HelpOnTerminal, PaneShowsTheDrawnHelpScreen)
{
    const std::string tmux = find_in_path("tmux");
    if (tmux.empty())
        GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    TmuxServer server(tmux, dir.path());

    // The shell keeps the pane open after fendo ends, so that its screen can be captured as it
    // was left; the exit code file tells that fendo is done.
    const std::string command =
        std::string("TERM=screen '") + FENDO_BINARY + "' '/?'; echo $? > exit_code; exec sleep 60";
    RunResult started = server.run({"new-session", "-d", "-x", "80", "-y", "30", "-s",
                                    server.session(), "-c", dir.path(), command});
    ASSERT_EQ(started.exit_code, 0) << started.err;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!file_exists(dir / "exit_code") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(file_exists(dir / "exit_code")) << "fendo /? did not end within 10 s";
    EXPECT_EQ(read_file(dir / "exit_code"), "0\n");

    RunResult captured = server.run({"capture-pane", "-p", "-t", server.session()});
    ASSERT_EQ(captured.exit_code, 0) << captured.err;
    std::vector<std::string> rows = lines_of(captured.out);
    rows.resize(30);

    std::string rule;
    for (int i = 0; i < 80; ++i)
        rule += "\u2500";
    const std::vector<std::string> expected = {
        "Fendo v" FENDO_VERSION " - FidoNet file echo processor - 1992-95",
        "Help",
        "",
        rule,
        "",
        "",
        "  Command line parameters :",
        "",
        "    /NOMGR : Deactivate FenMan",
        "    /HATCH : Start up interactive session to hatch a file",
        "    /MAINT : Pack the dupe files according to area information",
        "    /NODUP : Turn off any dupe checking for this session",
        "    /NOCRC : Turn off any crc checking for this session",
        "",
        "  Use \"FENDO /HATCH /?\" to get help on hatching files",
    };
    for (size_t row = 0; row < expected.size(); ++row)
        EXPECT_EQ(rows[row], expected[row]) << "row " << row;
    for (size_t row = expected.size(); row < 30; ++row)
        EXPECT_EQ(rows[row], "") << "row " << row;  // the rest of the screen, and below it

    // The heading is yellow on blue (bright yellow 93, blue background 44).
    RunResult coloured = server.run({"capture-pane", "-e", "-p", "-t", server.session()});
    const std::string first = lines_of(coloured.out).at(0);
    const std::string colours = first.substr(0, first.find("Fendo"));
    EXPECT_NE(colours.find("93"), std::string::npos) << colours;
    EXPECT_NE(colours.find("44"), std::string::npos) << colours;

    RunResult cursor =
        server.run({"display-message", "-p", "-t", server.session(), "#{cursor_x},#{cursor_y}"});
    EXPECT_EQ(cursor.out, "0,25\n");  // left below the 25 screen rows
}

}  // namespace
