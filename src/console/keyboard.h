// The keyboard: DOS key codes (scan code in the high byte, character in the low byte).
//
// On a terminal the keys come in raw mode, VT sequences decoded; otherwise each byte of
// standard input is a key. The end of standard input reads as Esc, so an unattended run never
// waits for a key.
#pragma once

#include <cstdint>

constexpr uint16_t KEY_ESC = 0x011B;
constexpr uint16_t KEY_BACKSPACE = 0x0E08;
constexpr uint16_t KEY_ENTER = 0x1C0D;
constexpr uint16_t KEY_CTRL_ENTER = 0x1C0A;
constexpr uint16_t KEY_PAD_ENTER = 0xE00D;
constexpr uint16_t KEY_DELETE = 0x5300;
constexpr uint16_t KEY_HOME = 0x4700;
constexpr uint16_t KEY_UP = 0x4800;
constexpr uint16_t KEY_LEFT = 0x4B00;
constexpr uint16_t KEY_RIGHT = 0x4D00;
constexpr uint16_t KEY_END = 0x4F00;
constexpr uint16_t KEY_DOWN = 0x5000;

// Waits for one key without echo and returns its code.
uint16_t kbd_read_key();
