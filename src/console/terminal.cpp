/*
 * Switches standard input to raw mode and undoes it through terminal_restore, at exit or when
 * called, or through a signal handler. The flags raw_active and screen_shown tell the handler what
 * to undo. Entering raw mode and showing the screen both install the handlers, which happens once
 * per process.
 */
#include "console/terminal.h"

#include <csignal>
#include <cstdlib>
#include <iterator>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int HANDLED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

termios saved_settings;
volatile sig_atomic_t raw_active = 0;
volatile sig_atomic_t screen_shown = 0;
bool handlers_installed = false;
struct sigaction previous_actions[std::size(HANDLED_SIGNALS)];

void put_terminal_right()
{
    if (raw_active)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
    if (screen_shown) {
        // Plain write may be called in a signal handler, stdio may not; the - 1 drops the
        // terminating null.
        ssize_t ignored = write(STDOUT_FILENO, TERMINAL_LEAVE_SCREEN, sizeof TERMINAL_LEAVE_SCREEN - 1);
        (void)ignored;
    }
}

// Puts the terminal right, then hands the signal to the action that was there before
// (usually the default: the process ends).
void on_signal(int sig)
{
    put_terminal_right();
    for (size_t i = 0; i < std::size(HANDLED_SIGNALS); ++i)
        if (HANDLED_SIGNALS[i] == sig)
            sigaction(sig, &previous_actions[i], nullptr);
    // The signal is blocked while its handler runs, so the raised one reaches the restored action
    // after on_signal returns.
    raise(sig);
}

void install_handlers()
{
    if (handlers_installed)
        return;
    // A second pass would save on_signal itself as the previous action, and raise would come back
    // here forever.
    handlers_installed = true;
    for (size_t i = 0; i < std::size(HANDLED_SIGNALS); ++i) {
        sigaction(HANDLED_SIGNALS[i], nullptr, &previous_actions[i]);
        if (previous_actions[i].sa_handler == SIG_IGN)
            continue;  // an ignored signal (nohup) stays ignored
        struct sigaction action {};
        action.sa_handler = on_signal;
        sigemptyset(&action.sa_mask);
        sigaction(HANDLED_SIGNALS[i], &action, nullptr);
    }
}

}  // namespace

int terminal_raw_mode()
{
    if (raw_active)
        return 1;
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_settings) != 0)
        return 0;
    termios raw = saved_settings;
    // ISIG stays set, so Ctrl-C still raises SIGINT.
    raw.c_lflag &= ~(ICANON | ECHO | IEXTEN);
    // Without ICRNL, Enter arrives as 13 and stays distinct from 10.
    raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0)
        return 0;
    raw_active = 1;
    install_handlers();
    static bool restore_registered = false;
    if (!restore_registered) {
        atexit(terminal_restore);
        restore_registered = true;
    }
    return 1;
}

void terminal_restore()
{
    if (!raw_active)
        return;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
    raw_active = 0;
}

void terminal_screen_shown(bool shown)
{
    if (shown)
        install_handlers();
    screen_shown = shown ? 1 : 0;
}
