// A program on a real terminal: a tmux server of its own with one detached pane, whose screen
// the test reads back row by row.
#pragma once

#include <string>
#include <vector>

#include "support/run.h"

// The tmux program on PATH, or "" when it is not installed.
std::string find_tmux();

// The server's socket lies in `cwd`; the server is killed with everything in it when the
// object goes away.
class TmuxServer {
public:
    TmuxServer(std::string tmux, std::string cwd);
    ~TmuxServer();
    TmuxServer(const TmuxServer&) = delete;
    TmuxServer& operator=(const TmuxServer&) = delete;

    // Runs tmux with `args` against this server.
    RunResult run(std::vector<std::string> args) const;
    // Starts the shell command line `command` in a detached pane of `width` x `height` in the
    // directory `cwd`. Returns tmux's result.
    RunResult start(const std::string& command, int width, int height) const;
    // The pane's rows as text (with SGR colour sequences when `colours`), `height` of them:
    // rows the capture leaves out are empty.
    std::vector<std::string> rows(int height, bool colours = false) const;
    // Types `keys` into the pane: tmux key names such as "Enter" and "Home", or with `literal`
    // plain text. Returns tmux's result.
    RunResult send_keys(const std::vector<std::string>& keys, bool literal = false) const;
    // Waits up to `seconds` until row `row` of the pane (`height` rows) reads `text`; true when
    // it does.
    bool wait_for_row(int row, const std::string& text, int height, int seconds) const;
    // The pane's cursor as "x,y".
    std::string cursor() const;
    // Waits up to `seconds` until the cursor is at `at` ("x,y"): a program moves it after it
    // draws, so a row that is there does not yet tell where the cursor ends up.
    bool wait_for_cursor(const std::string& at, int seconds) const;

private:
    std::string tmux_, cwd_, socket_, session_;
};

// Waits up to `seconds` for the file `path` to exist; true when it does.
bool wait_for_file(const std::string& path, int seconds);
