// The texts of the reports: a file's entry added, split off when a message grows too long, and
// the waiting messages sent in packets, in an order that a kill at any moment cannot make
// repeat or lose (see report_file.h):
//   1. the packet is written whole under its temporary name;
//   2. each report text in it gets the PACKET record with that name;
//   3. the packet gets its name (a hard link, then the temporary name goes);
//   4. each text is replaced by its SENT line.
// A run that finds a PACKET record (settle_report_packets) knows from the temporary name how
// far that went: still there with one link, the packet was not named, and the messages wait
// (UNSENT); gone, or linked under its name too, the packet was named, and the text is replaced
// as in 4. Only a kill between the link and the removal in 3, followed by a tosser that takes
// the packet before the next run, can still make that run send the messages again.
#pragma once

#include <string>
#include <vector>

#include "core/area.h"
#include "core/tic_file.h"

// Adds the entry of `tic` in `area` to report `i` under the identity `tag` (see report.h), in
// one write: with the header section before it when it begins the report, the continuation
// section when the message before was split off. When the open message holds more than
// REPORT_SPLIT_SIZE bytes, it first ends with the break section and goes out in a packet of its
// own. A text that cannot be written is reported and the report is dropped for the run.
void add_report_entry(int i, const TicFile* tic, const AreaRecord* area, const std::string& tag);
// Sends the waiting messages of the reports `defs` (the same addresses) in one packet, from and
// to the addresses of the first, in their order. `closing`: every message goes, an open one
// with the trailer; a report without a readable template is then dropped with an error line.
// Otherwise only split-off messages go. A packet that cannot be written is reported and its
// messages wait for the next run.
void send_reports(const std::vector<int>& defs, bool closing);
// Settles the PACKET records that a killed run left, as above; then every packet they name is
// gone. Failures are reported.
void settle_report_packets();
