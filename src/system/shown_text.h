// Text from outside the program (file names, descriptions, paths) as the screen and the log
// show it: without control characters that would start a line or move the cursor.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// `text` with each control character (00h to 1Fh and 7Fh) written as an escape: "\t", "\n" and
// "\r" for tab, line feed and carriage return, "\xHH" (two lower-case hex digits) for the
// others. Every other byte is kept, the code page 437 characters from 80h on and the backslash
// among them, so DOS texts read as before; applied to its own result it changes nothing.
std::string shown_text(std::string_view text);
// Writes shown_text(text) into `out`, cut to its first `room` bytes (an escape may be cut
// too), without a terminating NUL. Returns the bytes written.
std::size_t put_shown_text(char* out, std::size_t room, std::string_view text);
