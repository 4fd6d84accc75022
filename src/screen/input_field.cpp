#include "screen/input_field.h"

#include <algorithm>
#include <cstring>

#include "screen/input_key.h"
#include "screen/input_mask.h"
#include "screen/keyboard.h"
#include "screen/window_cells.h"
#include "screen/window_output.h"

uint8_t inp_pad_char = 0xB1;

namespace {

constexpr size_t MASK_MAX = 256;

// One field being edited. Positions are 0-based within the field: the cursor column K of the
// field is start + cursor, the end mark E is start + end.
struct Field {
    const char* mask;
    int length;
    int col, row;
    uint16_t attr;
    char buffer[MASK_MAX + 1];
    int cursor;
    int end;  // the last position counted as content; bounds Right and End

    int last() const { return length - 1; }
    void show() const { winPutStr(col, row, attr, buffer); }
    void place_cursor() const { winSetCursor(col + cursor, row); }
};

void start(Field& f, const char* target, uint16_t flags)
{
    const int given = static_cast<int>(strlen(target));
    memset(f.buffer, inp_pad_char, f.length);
    f.buffer[f.length] = '\0';
    if (flags & INP_START_BLANK) {
        f.cursor = f.end = 0;
    } else if (given >= f.length) {
        memcpy(f.buffer, target, f.length);
        f.cursor = f.end = f.last();
    } else {
        memcpy(f.buffer, target, given);
        f.cursor = given;
        f.end = given - 1;
    }
}

// Removes the character at the cursor; the field's last position becomes a pad character.
void delete_at_cursor(Field& f)
{
    memmove(f.buffer + f.cursor, f.buffer + f.cursor + 1, f.length - f.cursor - 1);
    f.buffer[f.last()] = static_cast<char>(inp_pad_char);
    if (f.end > 0)
        --f.end;
    f.show();
}

// Inserts a typed character at the cursor as the mask there lets it through.
void insert_at_cursor(Field& f, uint8_t ch)
{
    const bool word_start = f.cursor == 0 || f.buffer[f.cursor - 1] == ' ';
    const int accepted = inpCheckMask(f.mask[f.cursor], ch, word_start);
    if (accepted < 0)
        return;
    memmove(f.buffer + f.cursor + 1, f.buffer + f.cursor, f.length - f.cursor - 1);
    f.buffer[f.cursor] = static_cast<char>(accepted);
    if (f.cursor < f.last()) {
        ++f.cursor;
        if (f.end < f.last())
            ++f.end;
    }
    f.show();
}

// Acts on one key other than Esc, Enter and Ctrl+Enter.
void edit(Field& f, uint16_t key)
{
    switch (key) {
    case KEY_HOME: f.cursor = 0; break;
    case KEY_LEFT:
        if (f.cursor > 0)
            --f.cursor;
        break;
    case KEY_RIGHT:
        if (f.cursor <= f.end && f.cursor < f.last())
            ++f.cursor;
        break;
    case KEY_END: f.cursor = std::min(f.end + 1, f.last()); break;
    case KEY_DELETE: delete_at_cursor(f); break;
    case KEY_BACKSPACE:
        if (f.cursor > 0) {
            --f.cursor;
            delete_at_cursor(f);
        }
        break;
    default: {
        const uint8_t ch = static_cast<uint8_t>(key & 0xFF);
        // Extended keys (Up, Down, function keys) carry the character 0 or E0h: ignored.
        if (ch != 0 && ch != 0xE0)
            insert_at_cursor(f, ch);
    }
    }
    f.place_cursor();
}

}  // namespace

void inpUpdate(char* target, const char* buffer, int length)
{
    const char pad = static_cast<char>(inp_pad_char);
    int used = length;
    while (used > 0 && buffer[used - 1] == pad)
        --used;
    std::replace_copy(buffer, buffer + used, target, pad, ' ');
    target[used] = '\0';
}

uint16_t inpStr(const char* mask, char* target, int col, int row, uint16_t attr, uint16_t flags)
{
    const size_t length = strlen(mask);
    if (length == 0 || length > MASK_MAX) {
        TM_ERR = 5;
        return 0;
    }
    Field f{mask, static_cast<int>(length), col, row, attr, {}, 0, 0};
    start(f, target, flags);
    f.show();
    f.place_cursor();
    for (;;) {
        showCursor();
        const uint16_t key = inpChar();
        if (key == KEY_ESC) {
            TM_ERR = 6;
            return key;
        }
        if (key == KEY_ENTER || key == KEY_CTRL_ENTER) {
            inpUpdate(target, f.buffer, f.length);
            TM_ERR = 0;  // also after a cursor placed beyond the screen's last column
            return key;
        }
        edit(f, key);
    }
}
