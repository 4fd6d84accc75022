// ASCII case conversion as DOS does it.
#pragma once

// 'a'..'z' <-> 'A'..'Z'; every other value (bytes from 0x80 on, negative chars) is returned
// unchanged.
int charUp(int c);
int charLow(int c);
