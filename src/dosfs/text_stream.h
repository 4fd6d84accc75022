// DOS text streams: CR LF line ends on disk, "\n" in the program.
//
// Writing turns every "\n" into "\r\n". Reading turns "\r\n" into "\n"; a lone "\n" and a lone
// "\r" are read as they are. fseek and ftell work on raw byte offsets of the file (a CR LF
// counts two), as on DOS; seeking into the middle of a CR LF pair reads the LF alone.
// A stream that only writes keeps its text in the stdio buffer until it is flushed or closed
// (flush it before ftell, which counts buffered text without its CRs); one that reads does its
// buffering below the stdio layer, in chunks of TEXT_STREAM_CHUNK bytes.
#pragma once

#include <cstddef>
#include <cstdio>

// Bytes the stream reads from the file at a time (a CR LF pair may straddle two reads).
constexpr std::size_t TEXT_STREAM_CHUNK = 4096;

// Wraps the open descriptor `fd` in a text stream with the fopen `mode` ("r", "w", "a", "r+",
// "w+", "a+"). The stream owns `fd` and closes it with fclose. Returns the stream, or null with
// errno set (then `fd` stays open and belongs to the caller).
FILE* text_stream_open(int fd, const char* mode);
