// The keyboard: bytes of a non-terminal standard input, VT sequences of a terminal, and
// reading keys from both.
#include "screen/keyboard.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "screen/terminal.h"

namespace {

// A new pseudo-terminal: its master side and the terminal side a program would read.
void open_pty(int* master, int* slave)
{
    *master = posix_openpt(O_RDWR | O_NOCTTY);
    // A failed ASSERT only leaves this helper, so the helper has to return void and its callers
    // wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_GE(*master, 0);
    // The terminal side can be opened only after grantpt and unlockpt have succeeded on the
    // master.
    ASSERT_EQ(grantpt(*master), 0);
    ASSERT_EQ(unlockpt(*master), 0);
    *slave = open(ptsname(*master), O_RDWR | O_NOCTTY);
    ASSERT_GE(*slave, 0);
}

TEST(KeyboardBytes, EachByteIsAKey)
{
    struct Case {
        // An int, so that -1 for the end of input stays distinct from the byte FFh.
        int byte;
        uint16_t key;
    };
    // Without a terminal there are no sequences to decode: 1Bh is Esc at once, and both line ends
    // are Enter. A high byte must not be sign-extended: B1h gives 00B1h, not FFB1h.
    const Case cases[] = {{'\n', KEY_ENTER},     {'\r', KEY_ENTER},     {0x1B, KEY_ESC},
                          {0x7F, KEY_BACKSPACE}, {0x08, KEY_BACKSPACE}, {-1, KEY_ESC},
                          {'a', 0x0061},         {'Y', 0x0059},         {0x00, 0x0000},
                          {0xB1, 0x00B1},        {'\t', 0x0009}};
    for (const Case& c : cases)
        EXPECT_EQ(kbd_byte_key(c.byte), c.key) << c.byte;
}

struct VtCase {
    const char* what;
    std::string bytes;
    // False while more bytes may still arrive, true once the wait for them is over.
    bool complete;
    // 0 means the bytes so far decide nothing and must be kept. A nonzero count with key 0 means
    // the bytes are consumed without yielding a key.
    size_t used;
    uint16_t key;
};

// Makes a failing case print its description instead of a dump of the struct.
std::ostream& operator<<(std::ostream& os, const VtCase& c)
{
    return os << c.what;
}

class KeyboardTerminal : public testing::TestWithParam<VtCase> {};

TEST_P(KeyboardTerminal, DecodesTheFirstKey)
{
    const VtCase& c = GetParam();
    const TerminalKey k = kbd_decode_terminal(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                              c.bytes.size(), c.complete);
    EXPECT_EQ(k.used, c.used) << c.what;
    EXPECT_EQ(k.key, c.key) << c.what;
}

// The counts cover the whole sequence: ESC [ 2 7 ; 5 ; 1 3 ~ uses 10 bytes. A modifier does not
// change an arrow, so Ctrl+Left is plain Left, but it does separate Ctrl+Enter from Enter. LF is
// Ctrl+Enter here, though it is Enter in kbd_byte_key. UTF-8 input comes back as its code page 437
// character, C3h A9h as 82h, or as key 0 if the page has none. The same lone ESC gives nothing
// while complete is false and KEY_ESC once it is true.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyboardTerminal,
    testing::Values(VtCase{"up", "\x1b[A", false, 3, KEY_UP},
                    VtCase{"down", "\x1b[B", false, 3, KEY_DOWN},
                    VtCase{"right", "\x1b[C", false, 3, KEY_RIGHT},
                    VtCase{"left", "\x1b[D", false, 3, KEY_LEFT},
                    VtCase{"application-mode up", "\x1bOA", false, 3, KEY_UP},
                    VtCase{"ctrl+left", "\x1b[1;5D", false, 6, KEY_LEFT},
                    VtCase{"home CSI H", "\x1b[H", false, 3, KEY_HOME},
                    VtCase{"home CSI 1~", "\x1b[1~", false, 4, KEY_HOME},
                    VtCase{"home SS3 H", "\x1bOH", false, 3, KEY_HOME},
                    VtCase{"home rxvt", "\x1b[7~", false, 4, KEY_HOME},
                    VtCase{"end CSI F", "\x1b[F", false, 3, KEY_END},
                    VtCase{"end CSI 4~", "\x1b[4~", false, 4, KEY_END},
                    VtCase{"end SS3 F", "\x1bOF", false, 3, KEY_END},
                    VtCase{"delete", "\x1b[3~", false, 4, KEY_DELETE},
                    VtCase{"insert", "\x1b[2~", false, 4, KEY_INSERT},
                    VtCase{"page up", "\x1b[5~", false, 4, KEY_PAGE_UP},
                    VtCase{"page down", "\x1b[6~", false, 4, KEY_PAGE_DOWN},
                    VtCase{"enter", "\r", false, 1, KEY_ENTER},
                    VtCase{"ctrl+enter sends LF", "\n", false, 1, KEY_CTRL_ENTER},
                    VtCase{"ctrl+enter modifyOtherKeys", "\x1b[27;5;13~", false, 10,
                           KEY_CTRL_ENTER},
                    VtCase{"ctrl+enter CSI u", "\x1b[13;5u", false, 7, KEY_CTRL_ENTER},
                    VtCase{"shift+enter CSI u", "\x1b[13;2u", false, 7, KEY_ENTER},
                    VtCase{"keypad enter", "\x1bOM", false, 3, KEY_PAD_ENTER},
                    VtCase{"backspace DEL", "\x7f", false, 1, KEY_BACKSPACE},
                    VtCase{"backspace BS", "\x08", false, 1, KEY_BACKSPACE},
                    VtCase{"letter", "a", false, 1, 0x0061},
                    VtCase{"only the first key", "\x1b[Axyz", false, 3, KEY_UP},
                    VtCase{"UTF-8 e acute", "\xc3\xa9", false, 2, 0x0082},
                    VtCase{"UTF-8 box line", "\xe2\x94\x80", false, 3, 0x00C4},
                    VtCase{"UTF-8 outside the code page", "\xe2\x82\xac", false, 3, 0},
                    VtCase{"stray high byte", "\xb1", false, 1, 0x00B1},
                    VtCase{"unknown sequence skipped", "\x1b[15~", false, 5, 0},
                    VtCase{"lone ESC waits", "\x1b", false, 0, 0},
                    VtCase{"lone ESC after the wait", "\x1b", true, 1, KEY_ESC},
                    VtCase{"ESC then a letter", "\x1bx", false, 1, KEY_ESC},
                    VtCase{"started CSI waits", "\x1b[1", false, 0, 0},
                    VtCase{"started CSI after the wait", "\x1b[1", true, 3, 0},
                    VtCase{"started SS3 waits", "\x1bO", false, 0, 0},
                    VtCase{"started UTF-8 waits", "\xe2\x94", false, 0, 0}));

// Replaces standard input for one test and puts the old one back afterwards.
class StdinReplaced : public testing::Test {
protected:
    void SetUp() override { saved_ = dup(STDIN_FILENO); }
    void TearDown() override
    {
        // Runs before the dup2, while descriptor 0 is still the test's own input. It is also
        // reached with raw mode never entered, or already left, so terminal_restore has to
        // tolerate both.
        terminal_restore();
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }
    // Takes over the descriptor: after the call the number passed in is closed and only descriptor
    // 0 refers to the file.
    void use_as_stdin(int fd)
    {
        dup2(fd, STDIN_FILENO);
        close(fd);
    }

private:
    int saved_ = -1;
};

TEST_F(StdinReplaced, PipeBytesAreKeysAndTheEndIsEsc)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string input = "y\x1b[A\r\x7f";
    ASSERT_EQ(write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    // With the last write end closed, reading past the six bytes reports the end of input instead
    // of blocking.
    close(fds[1]);
    use_as_stdin(fds[0]);
    // Six bytes but eight keys: the arrow sequence falls apart into Esc, '[' and 'A', and the last
    // two Esc are the end of input, which can be read repeatedly.
    const std::vector<uint16_t> expected = {0x0079,    KEY_ESC,       '[',     'A',
                                            KEY_ENTER, KEY_BACKSPACE, KEY_ESC, KEY_ESC};
    for (uint16_t key : expected)
        EXPECT_EQ(kbd_read_key(), key);
}

TEST_F(StdinReplaced, TerminalKeysComeRawAndDecoded)
{
    int master = -1, slave = -1;
    ASSERT_NO_FATAL_FAILURE(open_pty(&master, &slave));
    use_as_stdin(slave);
    // Raw mode first: the terminal cooks and echoes bytes as they arrive.
    ASSERT_EQ(terminal_raw_mode(), 1);

    // CR must come out as Enter and LF as Ctrl+Enter, so raw mode may not let the terminal turn CR
    // into LF. Nothing follows the final ESC, so it can be told from the start of a sequence only
    // by waiting.
    const std::string typed = "ab\r\x1b[3~\xc3\xa9\x1b[1;5A\n\x1b";  // ends in a lone Esc
    ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    const std::vector<uint16_t> expected = {'a',  'b',    KEY_ENTER,      KEY_DELETE,
                                            0x82, KEY_UP, KEY_CTRL_ENTER, KEY_ESC};
    for (uint16_t key : expected)
        EXPECT_EQ(kbd_read_key(), key);

    termios now;
    ASSERT_EQ(tcgetattr(STDIN_FILENO, &now), 0);
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO), 0u);
    // Echoed input would be readable on the master side; a zero timeout asks without waiting, and
    // 0 means nothing is there.
    pollfd echo{master, POLLIN, 0};
    EXPECT_EQ(poll(&echo, 1, 0), 0) << "typed keys were echoed";

    terminal_restore();
    ASSERT_EQ(tcgetattr(STDIN_FILENO, &now), 0);
    EXPECT_NE(now.c_lflag & ICANON, 0u);
    EXPECT_NE(now.c_lflag & ECHO, 0u);
    close(master);
}

// Kills and reaps a child process unless the test reaped it already.
struct ChildGuard {
    // Set to 0 to disarm the guard once the child has been reaped.
    pid_t pid;
    ~ChildGuard()
    {
        // The test for a positive value matters: kill with 0 signals the caller's whole process
        // group, and with -1 every process it may signal.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// A process ended by SIGTERM while in raw mode with the screen drawn gives the terminal back
// cooked and echoing, and writes the sequence that moves the cursor off the drawn screen.
TEST(TerminalSignals, TerminationPutsTheTerminalRight)
{
    static constexpr const char* LEAVE = "\x1b[0m\x1b[16;1H";
    int master = -1, slave = -1;
    ASSERT_NO_FATAL_FAILURE(open_pty(&master, &slave));
    // The ready pipe tells the parent when the child is set up; the out pipe catches what the
    // child writes to its standard output.
    int ready[2], out[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(out), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(slave, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        // Raw mode and the leave sequence are both in place before the byte is sent, so SIGTERM
        // cannot arrive too early.
        const char ok = terminal_raw_mode() ? '1' : '0';
        terminal_screen_shown(LEAVE);
        if (write(ready[1], &ok, 1) != 1)
            _exit(1);
        // The child must never run on into the parent's half of the test; pause returns after a
        // handled signal, hence the loop.
        for (;;)
            pause();
    }
    ChildGuard guard{child};
    // Without the parent's copies of the write ends, a child that dies early makes the reads below
    // return 0 instead of hanging.
    close(ready[1]);
    close(out[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, '1');
    termios settings;
    // The settings belong to the terminal, not to a process, so the parent sees the child's
    // changes through its own descriptor, even after the child has ended.
    ASSERT_EQ(tcgetattr(slave, &settings), 0);
    EXPECT_EQ(settings.c_lflag & ECHO, 0u);

    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The process number may be reused after waitpid, so the guard must not signal it any more.
    guard.pid = 0;
    // The child has to end by the signal itself, not by an exit code, so that its parent can see
    // the cause.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    ASSERT_EQ(tcgetattr(slave, &settings), 0);
    EXPECT_NE(settings.c_lflag & ECHO, 0u);
    EXPECT_NE(settings.c_lflag & ICANON, 0u);
    char written[64] = {};
    // The child has ended, so its output is already in the pipe and one read gets all of it; the
    // sequence is 11 bytes long.
    const ssize_t n = read(out[0], written, sizeof written);
    EXPECT_EQ(std::string(written, n > 0 ? n : 0), LEAVE);
    close(ready[0]);
    close(out[0]);
    close(slave);
    close(master);
}

}  // namespace
