// CRC-32 of whole files, with a spinner in the current window while a file is read.
#pragma once

#include <cstdint>

// The spinner characters in turning order: bar, slash, horizontal line (C4h), backslash.
extern const char twirl[4];

// The spinner of one file: one step per 1000 bytes read, each step printed as "%c\x08".
//
// Every step writes its character at the output position and moves back onto it, so a step
// overwrites the one before and the window ends up exactly as after the last step alone (the
// first step out of a full row wraps, and the steps after it stay on the new row's first
// cell). advance() therefore prints only the last step of the steps it completes.
class CrcSpinner {
public:
    // Prints the first character and a backspace ("|\x08") with winPrintf.
    CrcSpinner();
    // Counts `bytes` more bytes read; when they complete at least one step, prints the last
    // completed step's character (twirl[steps % 4], steps counted from 1) and a backspace.
    void advance(uint64_t bytes);

private:
    uint64_t bytes_ = 0;
};

// Reads the file in binary mode and returns the CRC-32 of its contents (IEEE 802.3,
// reflected, as in ZIP archives; 0 for an empty file), turning a CrcSpinner meanwhile.
// Returns 0 when the file cannot be opened; a read error ends the sum at the bytes read.
// A file of 32 MiB or more is summed in up to four parts at once, each on a thread of its own
// (joined before the return); the spinner is turned by the calling thread only.
// `size_seen` is the file's size as a stat just gave it, which spares taking it again from the
// open file (0: not known). A file that changed its size since is still summed to its end.
uint32_t file_crc(const char* path, uint64_t size_seen = 0);
