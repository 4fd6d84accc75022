#include "system/char_case.h"

int charUp(int c)
{
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

int charLow(int c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}
