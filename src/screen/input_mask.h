// The mask characters of an input field and what each lets through.
#pragma once

#include <cstdint>

// Mask characters; any other character accepts every key unchanged (free text, for
// example '*').
constexpr char INP_MASK_UPPER = 'U';   // upper case (also 'F')
constexpr char INP_MASK_FILE = 'F';    // upper case
constexpr char INP_MASK_LOWER = 'L';   // lower case
constexpr char INP_MASK_NAME = 'N';    // upper case at the start of a word, else lower case
constexpr char INP_MASK_DIGIT = '0';   // the digits '0' to '9' only
constexpr char INP_MASK_YES_NO = 'Y';  // 'Y' or 'N', in either case, stored upper case

// Filters the typed character `ch` through the mask character `mask`. `word_start` tells
// whether the position is the first of the field or follows a blank (for INP_MASK_NAME).
// Returns the character to insert, or -1 when the mask refuses it.
int inpCheckMask(char mask, uint8_t ch, bool word_start);
