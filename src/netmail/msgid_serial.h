// The serials of MSGID lines, unique across the runs in a node directory: the last one reserved
// is kept in a small file there, so runs in the same second, and runs after the clock was set
// back, never give a serial twice.
#pragma once

#include <cstdint>
#include <string>

// The file in the node directory (the working directory) that holds the last serial reserved,
// as eight hexadecimal digits and a line end.
constexpr const char* MSGID_SERIAL_FILE = "fendo.mid";
// Serials reserved by one write of the file: a run writes it once per this many messages.
constexpr uint32_t MSGID_SERIAL_BLOCK = 64;

// Serial of the last MSGID written this run (0: none yet; the next one reserves a new block).
extern uint32_t msgid_serial;

// The first serial of a block reserved after `reserved`, the last serial that any run reserved,
// at the clock reading `clock`: the larger of one past `reserved` and `clock`, so that neither
// a run in the same second nor a clock set back gives a serial again.
uint32_t first_serial_after(uint32_t reserved, uint32_t clock);
// Reads the last reserved serial from the serial file `path`: true with `*reserved` (0 when
// there is no file); false with `*problem` telling why when the file is no regular file, cannot
// be read or holds no serial.
bool read_reserved_serial(const std::string& path, uint32_t* reserved, std::string* problem);
// Takes the serial for the next MSGID, netmail or echomail: one more than the last one this run
// took, or, once the block reserved is used up (and for the first one), the first of a new
// block, whose last serial is written to the serial file (a temporary file renamed over it,
// synced to disk) before any serial of it is given out, so that a killed run never lets one be
// used again. When the file cannot be read or written, says so on the screen, in the log and
// on standard error and ends the run with EXIT_SERIAL_LOST: no message goes out with a serial
// that could repeat.
uint32_t next_msgid_serial();
