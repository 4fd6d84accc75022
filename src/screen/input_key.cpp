/*
 * Folds keypad Enter into KEY_ENTER, so inpStr needs no separate test.
 */
#include "screen/input_key.h"

#include "screen/keyboard.h"

uint16_t inpChar()
{
    const uint16_t key = kbd_read_key();
    return key == KEY_PAD_ENTER ? KEY_ENTER : key;
}
