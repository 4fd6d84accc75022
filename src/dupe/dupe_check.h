// The dupe check of a tossed file against its area's dupe database.
#pragma once

struct TicFile;

// Returns 1 when the dupe file of the TIC's area (tag cut to 8 characters) holds its
// `file_name` (any letter case) with its `crc`. Otherwise appends a line for the file at once
// and returns 0; a dupe file that cannot be read or written counts as new and records nothing.
// Each dupe file is read once per run and then answered from memory.
int is_dupe(const TicFile* tic);
