/*
 * Turns a typed character into the one the field stores, chosen by the mask character alone; a
 * refusal is -1, which no byte can equal.
 */
#include "screen/input_mask.h"

#include "system/char_case.h"

int inpCheckMask(char mask, uint8_t ch, bool word_start)
{
    switch (mask) {
    case INP_MASK_UPPER:
    case INP_MASK_FILE: return charUp(ch);
    case INP_MASK_LOWER: return charLow(ch);
    case INP_MASK_NAME: return word_start ? charUp(ch) : charLow(ch);
    case INP_MASK_DIGIT: return ch >= '0' && ch <= '9' ? ch : -1;
    case INP_MASK_YES_NO: {
        const int up = charUp(ch);
        return up == 'Y' || up == 'N' ? up : -1;
    }
    default: return ch;
    }
}
