// Announcement reports: every file tossed or hatched is offered to the ten report definitions
// of the configuration; at the end of the run each report's text goes out as a packed message
// in a packet in the inbound directory, for the node's echomail tosser. The texts wait in the
// node directory (report_file.h), so that the next run sends what a killed run had entered.
#pragma once

#include <string>

#include "core/area.h"
#include "core/tic_file.h"

// Types of report(): a file received and tossed, a file hatched here.
constexpr int REPORT_TOSSED = 1;
constexpr int REPORT_HATCHED = 2;

// Reads the report texts that earlier runs left, settles the packets a killed run completed
// (report_text.h) and deletes the temporary packets and text replacements it left. Called once
// before any file is processed.
void init_reports();
// Offers the file of `tic` in `area` to every enabled definition whose groups hold the area's
// group; a hatched file only to those that include hatched files. Each one that takes it adds
// the file's entry (after its header for the first file, and after a split once its message
// has grown past REPORT_SPLIT_SIZE). `tag` is the identity of the toss that enters the file (""
// for none): a report whose last entry has that identity already took the file before the toss
// was cut short, and does not take it again.
void report(const TicFile* tic, const AreaRecord* area, int type, const std::string& tag = "");
// Sends the messages that an earlier run entered and did not send, as close_reports does;
// called before the toss.
void finish_pending_reports();
// Ends every report with its trailer and writes the packets: the reports from the same address
// to the same address share one packet, in the order of their definitions. A failure is
// reported and the run goes on; a report whose packet could not be written waits for the next
// run.
void close_reports();
