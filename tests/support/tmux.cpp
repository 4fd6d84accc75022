/*
 * Drives a private tmux server through its command line and polls for what a test expects. The
 * TmuxServer methods reach tmux through run(), which starts one tmux client per call; the object
 * itself keeps only the names that lead to the server. start() has to come before the methods that
 * read the pane or type into it, and the wait functions repeat their check through wait_until.
 */
#include "support/tmux.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "support/temp_dir.h"

namespace {

constexpr int TMUX_TIMEOUT = 20;

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Polls `done` every 50 ms for up to `seconds`; true as soon as it holds.
template <typename Check>
bool wait_until(Check done, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        // The check comes before the deadline, so it runs at least once even with `seconds` 0. A
        // check under way is not cut short: one that runs tmux can hold the wait beyond `seconds`.
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

std::string find_tmux()
{
    const char* path = getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = dir + "/tmux";
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

// The socket path is built from the member cwd_, as the parameter has been moved from by then;
// this relies on cwd_ being declared before socket_.
TmuxServer::TmuxServer(std::string tmux, std::string cwd)
    : tmux_(std::move(tmux)),
      cwd_(std::move(cwd)),
      socket_(cwd_ + "/tmux.sock"),
      session_("fendo-test-" + std::to_string(getpid()))
{
}

TmuxServer::~TmuxServer()
{
    run({"kill-server"});
}

RunResult TmuxServer::run(std::vector<std::string> args) const
{
    // The socket keeps this server apart from a user's own, and /dev/null as configuration file
    // keeps personal settings out of the tests.
    args.insert(args.begin(), {"-S", socket_, "-f", "/dev/null"});
    return run_program(tmux_, args, cwd_, "", TMUX_TIMEOUT);
}

RunResult TmuxServer::start(const std::string& command, int width, int height) const
{
    return run({"new-session", "-d", "-x", std::to_string(width), "-y", std::to_string(height),
                "-s", session_, "-c", cwd_, command});
}

std::vector<std::string> TmuxServer::rows(int height, bool colours) const
{
    std::vector<std::string> args = {"capture-pane", "-p", "-t", session_};
    if (colours)
        args.insert(args.begin() + 1, "-e");
    std::vector<std::string> rows = lines_of(run(args).out);
    // Exactly `height` rows come back, so wait_for_row can index any row below `height` even when
    // the capture is short or failed.
    rows.resize(height);
    return rows;
}

RunResult TmuxServer::send_keys(const std::vector<std::string>& keys, bool literal) const
{
    std::vector<std::string> args = {"send-keys", "-t", session_};
    if (literal)
        args.push_back("-l");
    args.insert(args.end(), keys.begin(), keys.end());
    return run(args);
}

bool TmuxServer::wait_for_row(int row, const std::string& text, int height, int seconds) const
{
    return wait_until([&] { return rows(height).at(row) == text; }, seconds);
}

bool TmuxServer::wait_for_cursor(const std::string& at, int seconds) const
{
    return wait_until([&] { return cursor() == at; }, seconds);
}

std::string TmuxServer::cursor() const
{
    std::string out = run({"display-message", "-p", "-t", session_, "#{cursor_x},#{cursor_y}"}).out;
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

bool wait_for_file(const std::string& path, int seconds)
{
    return wait_until([&] { return file_exists(path); }, seconds);
}
