// The TIC of a file of this system, built from nothing: a hatched file, or a file sent again
// to a system that asked for it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/address.h"
#include "core/area.h"
#include "core/tic_file.h"

// What the TIC announces.
struct LocalFile {
    const char* area_tag;  // the area's tag in upper case
    const char* name;  // the file's name without directory (an 8.3 name of a hatch in upper case)
    const char* desc;  // its description
    uint32_t crc;      // its CRC-32
    int32_t size;      // its size in bytes
    const char* replaces;  // the name of the file it replaces, "" for none
    const char* purpose;   // "Hatch" or "Resend": the first word of the log line of a cut value
    std::span<const std::string> long_desc = {};  // the lines of its long description, in order
};

// A new TIC with the lines Area, Origin, From, File, Lfile (for a name that is no 8.3 name),
// Desc, an LDesc line for each line of the long description, and CRC for `file`, sent from
// `ours` (written without domain), and its fields set (area_tag, origin, from, the file name,
// file_desc, crc, file_size). A description, or a line of the long description, longer than
// the description's field is cut to it, and the cut is logged ("<purpose> : Description cut
// to ..."). Ends the run with code 1 without memory.
TicFile* local_tic_head(const LocalFile& file, const Address* ours);

// Appends the rest of the TIC of `file`: "Replaces" when it replaces a file (the record's
// replaces name set to it), the creator line, our Path line, our Seenby line,
// a Seenby line for every system connected to `area` (see tic_add_seen), and the Pw line that
// each recipient's TIC fills in.
void local_tic_route(TicFile* tic, const AreaRecord* area, const Address* ours,
                     const LocalFile& file);
