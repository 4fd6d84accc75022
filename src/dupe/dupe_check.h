// The dupe check of a tossed file against its area's dupe database.
#pragma once

struct AreaRecord;
struct TicFile;

// True when files of `area` are checked against and recorded in its dupe file: dupe checking
// is on in fendo.cfg and for the area.
bool dupe_check_on(const AreaRecord* area);

// Returns 1 when the dupe file of the TIC's area (tag cut to 8 characters) holds its
// `file_name` (any letter case) with its `crc`, else 0; a dupe file that cannot be read counts
// as holding nothing. Changes nothing: add_dupe records the file once it is placed. Each dupe
// file is read once per run and then answered from memory.
int is_dupe(const TicFile* tic);
// Appends a line for the TIC's file to its area's dupe file at once, unless the file holds it
// already. Returns 1 when the file holds it now, 0 with errno when the dupe file cannot be read
// or the line could not be written.
int add_dupe(const TicFile* tic);
// Closes the dupe files that add_dupe kept open, at the end of the run. A close that fails
// (the lines written through it may be lost) is shown and logged as "Unable to write the dupe
// file PATH (REASON)", and the run is to end with exit code 4.
void finish_dupe_files();
