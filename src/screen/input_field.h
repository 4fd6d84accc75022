// The one-line field editor: edits a caller's string in the active window under a mask.
//
// The mask has one character per field position; its length is the field width (1 to 256).
// Typing always inserts at the cursor (a full field loses its last character); Delete and
// Backspace close the gap; Home, End, Left and Right move within the text; Up and Down are
// ignored. Enter or Ctrl+Enter stores the field in the target, Esc leaves the target as it was.
#pragma once

#include <cstdint>

// Flag of inpStr: the field starts empty instead of showing the target's text.
constexpr uint16_t INP_START_BLANK = 1;

// The character shown in the empty positions of a field: B1h, the light shade.
extern uint8_t inp_pad_char;

// Edits `target` in a field at interior column `col`, row `row` of the active window, drawn in
// `attr`, under `mask` (see input_mask.h for the mask characters); `flags` is 0 or
// INP_START_BLANK. `target` must have room for strlen(mask) + 1 bytes. Returns the key that
// ended editing: KEY_ENTER or KEY_CTRL_ENTER with TM_ERR 0 and the field stored in `target`
// (inpUpdate), or KEY_ESC with TM_ERR 6 and `target` untouched; 0 with TM_ERR 5 and nothing shown
// when the mask is empty or longer than 256 characters.
uint16_t inpStr(const char* mask, char* target, int col, int row, uint16_t attr, uint16_t flags);

// Stores the `length` characters of the edit buffer `buffer` in `target` (room for `length` + 1
// bytes): trailing pad characters are removed and pad characters inside the text become
// blanks, so a pad character never reaches the stored text; a field of pad characters alone
// gives "".
void inpUpdate(char* target, const char* buffer, int length);
