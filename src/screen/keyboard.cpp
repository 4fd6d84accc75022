#include "screen/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "screen/cp437.h"
#include "screen/presenter.h"
#include "screen/terminal.h"

namespace {

constexpr uint8_t ESC = 0x1B;
// How long the bytes after an ESC may take to arrive before the ESC counts as the Esc key.
constexpr int SEQUENCE_WAIT_MS = 50;
constexpr size_t LONGEST_SEQUENCE = 32;

uint16_t control_key(uint8_t byte)
{
    switch (byte) {
    case '\r': return KEY_ENTER;
    case '\n': return KEY_CTRL_ENTER;  // Ctrl+Enter (Ctrl+J) sends LF, as the PC's 1C0Ah does
    case 0x7F:
    case 0x08: return KEY_BACKSPACE;
    default: return byte;
    }
}

// Ctrl is bit 2 of (modifier - 1) in xterm's modifier parameter.
bool ctrl_modifier(int modifier)
{
    return modifier > 1 && ((modifier - 1) & 4);
}

uint16_t enter_key(int modifier)
{
    return ctrl_modifier(modifier) ? KEY_CTRL_ENTER : KEY_ENTER;
}

uint16_t letter_key(uint8_t final)
{
    switch (final) {
    case 'A': return KEY_UP;
    case 'B': return KEY_DOWN;
    case 'C': return KEY_RIGHT;
    case 'D': return KEY_LEFT;
    case 'H': return KEY_HOME;
    case 'F': return KEY_END;
    default: return 0;
    }
}

uint16_t tilde_key(int number)
{
    switch (number) {
    case 1:
    case 7: return KEY_HOME;
    case 2: return KEY_INSERT;
    case 3: return KEY_DELETE;
    case 4:
    case 8: return KEY_END;
    case 5: return KEY_PAGE_UP;
    case 6: return KEY_PAGE_DOWN;
    default: return 0;
    }
}

// The key of a complete CSI sequence: numeric parameters and the final byte.
uint16_t csi_key(const std::vector<int>& params, uint8_t final)
{
    auto param = [&](size_t i) { return i < params.size() ? params[i] : 0; };
    switch (final) {
    case '~':
        if (param(0) == 27 && param(2) == 13)  // xterm modifyOtherKeys: ESC [ 27 ; mod ; 13 ~
            return enter_key(param(1));
        return tilde_key(param(0));
    case 'u':  // "CSI u" keys: ESC [ 13 ; mod u
        return param(0) == 13 ? enter_key(param(1)) : 0;
    default: return letter_key(final);
    }
}

TerminalKey decode_csi(const uint8_t* bytes, size_t length, bool complete)
{
    std::vector<int> params{0};
    for (size_t i = 2; i < length; ++i) {
        const uint8_t b = bytes[i];
        if (b >= '0' && b <= '9')
            params.back() = params.back() * 10 + (b - '0');
        else if (b == ';')
            params.push_back(0);
        else if (b >= 0x40 && b <= 0x7E)
            return {i + 1, csi_key(params, b)};
        else if (b < 0x20 || b > 0x3F)
            return {i, 0};  // broken sequence: dropped, the byte is read afresh
    }
    return {complete ? length : 0, 0};
}

TerminalKey decode_ss3(const uint8_t* bytes, size_t length, bool complete)
{
    if (length < 3)
        return {complete ? length : 0, 0};
    return {3, bytes[2] == 'M' ? KEY_PAD_ENTER : letter_key(bytes[2])};
}

TerminalKey decode_escape(const uint8_t* bytes, size_t length, bool complete)
{
    if (length == 1)
        return {complete ? 1u : 0u, complete ? KEY_ESC : uint16_t{0}};
    if (bytes[1] == '[')
        return decode_csi(bytes, length, complete);
    if (bytes[1] == 'O')
        return decode_ss3(bytes, length, complete);
    return {1, KEY_ESC};  // ESC and another key pressed quickly: Esc, then that key
}

// A UTF-8 sequence typed on the terminal becomes its code page 437 character; characters the
// code page lacks are skipped. A byte that starts no UTF-8 sequence is taken as it is.
TerminalKey decode_utf8(const uint8_t* bytes, size_t length, bool complete)
{
    const uint8_t lead = bytes[0];
    const size_t size = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    if (size == 1 || lead > 0xF4)
        return {1, lead};
    uint32_t cp = lead & (0x3F >> (size - 1));
    for (size_t i = 1; i < size; ++i) {
        if (i >= length)
            return {complete ? length : 0, 0};
        if ((bytes[i] & 0xC0) != 0x80)
            return {1, lead};
        cp = cp << 6 | (bytes[i] & 0x3F);
    }
    const int ch = cp437_from_code_point(cp);
    return {size, ch < 0 ? uint16_t{0} : static_cast<uint16_t>(ch)};
}

// The keys of kbd_use_keys not yet read, last key first; empty optional: standard input.
std::optional<std::vector<uint16_t>> scripted;

// Bytes read from the terminal and not yet turned into keys.
uint8_t waiting[LONGEST_SEQUENCE];
size_t waiting_length = 0;

// Reads one more byte into `waiting`, waiting at most `timeout_ms` (-1: forever).
bool read_terminal_byte(int timeout_ms)
{
    if (waiting_length == sizeof waiting)
        return false;
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&p, 1, timeout_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = read(STDIN_FILENO, waiting + waiting_length, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1)
            return false;
        ++waiting_length;
        return true;
    }
}

uint16_t read_terminal_key()
{
    for (;;) {
        if (waiting_length == 0 && !read_terminal_byte(-1))
            return KEY_ESC;
        TerminalKey k = kbd_decode_terminal(waiting, waiting_length, false);
        while (k.used == 0) {
            const bool more = read_terminal_byte(SEQUENCE_WAIT_MS);
            k = kbd_decode_terminal(waiting, waiting_length, !more);
        }
        memmove(waiting, waiting + k.used, waiting_length - k.used);
        waiting_length -= k.used;
        if (k.key)
            return k.key;
    }
}

uint16_t read_byte_key()
{
    for (;;) {
        uint8_t byte;
        const ssize_t n = read(STDIN_FILENO, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        return kbd_byte_key(n == 1 ? byte : -1);
    }
}

}  // namespace

uint16_t kbd_byte_key(int byte)
{
    switch (byte) {
    case -1:
    case ESC: return KEY_ESC;
    case '\n':
    case '\r': return KEY_ENTER;
    case 0x7F:
    case 0x08: return KEY_BACKSPACE;
    default: return static_cast<uint16_t>(byte & 0xFF);
    }
}

TerminalKey kbd_decode_terminal(const uint8_t* bytes, size_t length, bool complete)
{
    if (bytes[0] == ESC)
        return decode_escape(bytes, length, complete);
    if (bytes[0] >= 0x80)
        return decode_utf8(bytes, length, complete);
    return {1, control_key(bytes[0])};
}

void kbd_use_keys(std::vector<uint16_t> keys)
{
    scripted.emplace(keys.rbegin(), keys.rend());
}

void kbd_use_stdin()
{
    scripted.reset();
}

uint16_t kbd_read_key()
{
    presenter_flush();
    fflush(stdout);
    if (scripted) {
        if (scripted->empty())
            return KEY_ESC;
        const uint16_t key = scripted->back();
        scripted->pop_back();
        return key;
    }
    if (terminal_raw_mode())
        return read_terminal_key();
    return read_byte_key();
}
