// The text of one report's current message: begun, added to, and split off into a packet.
#pragma once

#include "core/area.h"
#include "core/tic_file.h"

// Begins a new text for report `i` in a temporary file, with the header section (`first`) or
// the continuation section of its template for `tic` in `area`. The first text reads the
// template, which then serves the report for the rest of the run. Returns the characters
// written: 0 also when the template cannot be read; -1 when the temporary file cannot be
// created (reported, and the report dropped for the run).
int open_report(int i, const TicFile* tic, const AreaRecord* area, bool first);
// Appends the file section of report `i` for `tic` in `area`. Returns the characters written.
int report_file(int i, const TicFile* tic, const AreaRecord* area);
// Ends the current message of report `i` with its break section, sends it in a packet of its
// own and begins the next one with the continuation section. Returns the characters of the
// new text; 0 when the template could not be read (nothing is split then).
int break_report(int i, const TicFile* tic, const AreaRecord* area);
