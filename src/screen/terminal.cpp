/*
 * Switches standard input to raw mode and undoes that at exit or on a signal. The signal cleanup
 * may run between any two statements, so it depends on two flags: raw_active vouches for
 * saved_settings, and screen_shown vouches for leave_text and leave_length. Each flag is raised
 * only after its data is complete.
 */
#include "screen/terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "system/signal_cleanup.h"

namespace {

termios saved_settings;
volatile sig_atomic_t raw_active = 0;
volatile sig_atomic_t screen_shown = 0;
// What a signal writes while the screen is shown (set only while screen_shown is 0).
char leave_text[TERMINAL_LEAVE_MAX + 1];
volatile sig_atomic_t leave_length = 0;

void put_terminal_right()
{
    // Runs during signal handling, so it keeps to tcsetattr and write and avoids stdio, whose
    // locks the interrupted code may hold.
    if (raw_active)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
    if (screen_shown) {
        ssize_t ignored = write(STDOUT_FILENO, leave_text, leave_length);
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
    // A second call must not save again, or the raw settings would replace the original ones.
    if (raw_active)
        return 1;
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_settings) != 0)
        return 0;
    termios raw = saved_settings;
    // ISIG is left set, so Ctrl+C still raises a signal.
    raw.c_lflag &= ~(ICANON | ECHO | IEXTEN);
    // Without ICRNL, Enter arrives as 0Dh and stays distinct from Ctrl+J, 0Ah.
    raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON);
    // A read blocks until one byte is there, with no timeout.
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

int terminal_is_keyboard()
{
    return isatty(STDIN_FILENO) ? 1 : 0;
}

void terminal_restore()
{
    if (!raw_active)
        return;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
    raw_active = 0;
}

void terminal_screen_shown(const char* leave)
{
    // A signal between these steps finds the screen not shown, never a half-copied sequence.
    screen_shown = 0;
    // Keeps the compiler from moving the writes to leave_text ahead of the cleared flag.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (!leave)
        return;
    install_handlers();
    // The length is stored separately, so leave_text needs no terminator; a longer sequence is cut
    // at TERMINAL_LEAVE_MAX.
    const size_t length = strnlen(leave, TERMINAL_LEAVE_MAX);
    memcpy(leave_text, leave, length);
    leave_length = static_cast<sig_atomic_t>(length);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    screen_shown = 1;
}

int terminal_rows(FILE* out)
{
    winsize size{};
    if (ioctl(fileno(out), TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_row;
}
