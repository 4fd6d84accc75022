// Announcement reports: every file tossed or hatched is offered to the ten report definitions
// of the configuration; at the end of the run each report's text goes out as a packed message
// in a packet in the inbound directory, for the node's echomail tosser.
#pragma once

#include "core/area.h"
#include "core/tic_file.h"

// Types of report(): a file received and tossed, a file hatched here.
constexpr int REPORT_TOSSED = 1;
constexpr int REPORT_HATCHED = 2;

// Clears the state of every report, and deletes the temporary packets that a killed run left.
// Called once before any file is processed.
void init_reports();
// Offers the file of `tic` in `area` to every enabled definition whose groups hold the area's
// group; a hatched file only to those that include hatched files. Each one that takes it adds
// the file's entry (after its header for the first file, and after a split once its message
// has grown past REPORT_SPLIT_SIZE).
void report(const TicFile* tic, const AreaRecord* area, int type);
// Ends every report with its trailer and writes the packets: the reports from the same address
// to the same address share one packet, in the order of their definitions. A failure is
// reported and the run goes on.
void close_reports();
