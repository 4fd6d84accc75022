// The bytes of the log on their way to the file: whole lines gathered in a fixed buffer and
// written with one write, at once or at the end of a batch. A signal handler can write what is
// held, and the closing line, without taking a lock or memory.
#pragma once

#include <string_view>

// Starts writing to the open file `fd` (the log, opened for appending in binary mode).
void log_output_open(int fd);
// Adds `line` followed by CR LF; written at once unless a batch is open. `utc_offset` is the
// local time's offset from UTC in seconds when the line was stamped, for the closing line of a
// signal.
void log_output_add(std::string_view line, long utc_offset);
void log_output_add(std::string_view line);
// A batch holds the lines added until its end; batches may be nested, the outermost writes.
void log_output_begin_batch();
void log_output_end_batch();
// Writes what is held and stops writing to the file (which the caller closes).
void log_output_close();
// For the signals that end the program: writes what is held and "Fendo ended by signal N"
// (stamped with the local time as of the offset of the last line) to the file. Async-signal-safe.
void log_output_on_signal();
