// The keyboard: DOS key codes (scan code in the high byte, character in the low byte).
//
// On a terminal the keys come in raw mode, VT sequences decoded; otherwise each byte of
// standard input is a key. The end of standard input reads as Esc, so an unattended run never
// waits for a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint16_t KEY_ESC = 0x011B;
constexpr uint16_t KEY_BACKSPACE = 0x0E08;
constexpr uint16_t KEY_ENTER = 0x1C0D;
constexpr uint16_t KEY_CTRL_ENTER = 0x1C0A;
constexpr uint16_t KEY_PAD_ENTER = 0xE00D;
constexpr uint16_t KEY_DELETE = 0x5300;
constexpr uint16_t KEY_HOME = 0x4700;
constexpr uint16_t KEY_UP = 0x4800;
constexpr uint16_t KEY_PAGE_UP = 0x4900;
constexpr uint16_t KEY_LEFT = 0x4B00;
constexpr uint16_t KEY_RIGHT = 0x4D00;
constexpr uint16_t KEY_END = 0x4F00;
constexpr uint16_t KEY_DOWN = 0x5000;
constexpr uint16_t KEY_PAGE_DOWN = 0x5100;
constexpr uint16_t KEY_INSERT = 0x5200;

// Waits for one key without echo and returns its code (Esc at the end of standard input).
// Draws the pending screen first.
uint16_t kbd_read_key();

// Replaces the keyboard by `keys` (tests use it): kbd_read_key returns them in order and then
// Esc for every further read, as at the end of standard input, until kbd_use_stdin.
void kbd_use_keys(std::vector<uint16_t> keys);
// Reads the keys from standard input again (the start-up state).
void kbd_use_stdin();

// The key of one byte of standard input that is no terminal; `byte` -1 is the end of input
// (or a read error). LF and CR are Enter, 1Bh Esc, 7Fh and 08h Backspace, else the byte.
uint16_t kbd_byte_key(int byte);

// One key decoded from the start of the bytes a terminal sent.
struct TerminalKey {
    size_t used;   // bytes the key takes; 0 when more bytes are needed to decide
    uint16_t key;  // the key code; 0 for a sequence that is no key of ours (to be skipped)
};

// Decodes the first key of `bytes` (`length` > 0). With `complete` no more bytes are coming
// (the wait for them ran out), so a lone ESC is Esc and the result never asks for more.
TerminalKey kbd_decode_terminal(const uint8_t* bytes, size_t length, bool complete);
