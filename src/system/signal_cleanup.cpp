/*
 * Keeps a fixed table of cleanup functions behind one signal handler. The first registration also
 * installs the handler, which runs the table in the order of registration, puts the earlier action
 * back and raises the signal again.
 */
#include "system/signal_cleanup.h"

#include <atomic>
#include <iterator>

namespace {

constexpr int MAX_CLEANUPS = 8;

// Filled before the handler is installed and only appended to, so the handler reads whole
// entries.
void (*volatile cleanups[MAX_CLEANUPS])() = {};
std::atomic<int> cleanup_count{0};
struct sigaction previous_actions[std::size(CLEANUP_SIGNALS)];
bool installed = false;
volatile sig_atomic_t signal_handled = 0;

void on_signal(int sig)
{
    signal_handled = sig;
    int count = cleanup_count.load();
    for (int i = 0; i < count; ++i)
        cleanups[i]();
    for (std::size_t i = 0; i < std::size(CLEANUP_SIGNALS); ++i)
        if (CLEANUP_SIGNALS[i] == sig)
            sigaction(sig, &previous_actions[i], nullptr);
    // The signal is blocked while its handler runs, so the raised one is delivered to the restored
    // action once on_signal returns.
    raise(sig);
}

void install_handler()
{
    installed = true;
    for (std::size_t i = 0; i < std::size(CLEANUP_SIGNALS); ++i) {
        sigaction(CLEANUP_SIGNALS[i], nullptr, &previous_actions[i]);
        if (previous_actions[i].sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = on_signal;
        sigemptyset(&action.sa_mask);
        sigaction(CLEANUP_SIGNALS[i], &action, nullptr);
    }
}

}  // namespace

bool add_signal_cleanup(void (*cleanup)())
{
    int count = cleanup_count.load();
    for (int i = 0; i < count; ++i)
        if (cleanups[i] == cleanup)
            return true;
    if (count == MAX_CLEANUPS)
        return false;
    cleanups[count] = cleanup;
    // Raised only after the slot is filled; a signal arriving in between then does not call an
    // empty entry.
    cleanup_count.store(count + 1);
    if (!installed)
        install_handler();
    return true;
}

int ending_signal()
{
    return signal_handled;
}
