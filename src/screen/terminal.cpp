#include "screen/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "system/signal_cleanup.h"

namespace {

termios saved_settings;
volatile sig_atomic_t raw_active = 0;
volatile sig_atomic_t screen_shown = 0;

void put_terminal_right()
{
    if (raw_active)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
    if (screen_shown) {
        ssize_t ignored =
            write(STDOUT_FILENO, TERMINAL_LEAVE_SCREEN, sizeof TERMINAL_LEAVE_SCREEN - 1);
        (void)ignored;
    }
}

void install_handlers()
{
    add_signal_cleanup(put_terminal_right);
}

}  // namespace

int terminal_raw_mode()
{
    if (raw_active)
        return 1;
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_settings) != 0)
        return 0;
    termios raw = saved_settings;
    raw.c_lflag &= ~(ICANON | ECHO | IEXTEN);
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
