// One key of an input field.
#pragma once

#include <cstdint>

// Waits for a key (kbd_read_key) and returns its code, keypad Enter read as KEY_ENTER.
uint16_t inpChar();
