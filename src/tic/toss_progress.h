// The progress record of the toss: what the next run needs to finish a TIC whose toss was cut
// short by a kill or a failed write.
//
// A TIC is tossed in an order that the next run can take up again at any point:
//   1. the checks, which change nothing (the dupe check only looks);
//   2. the record gets the TIC's name, an identity of this toss, the file's destination, its
//      list entry and the sizes of the RA database, in one write;
//   3. the file is placed, listed (FILES.BBS, RA database), recorded in the dupe file, the
//      file it replaces is deleted and it is entered in the reports under the toss's identity;
//   4. for each system it is sent to, the record first gets that system and the name of its
//      outgoing TIC, then the TIC is written and the flow-file lines (or attaches) are added;
//   5. the inbound TIC is deleted, then the record is emptied.
// A run that finds the record naming a TIC still in the inbound finishes that TIC first: a step
// of 3 is done again only when its result is missing (the file still in the inbound, the entry
// not in the list, the file not in the dupe file, a report whose text does not end with the
// toss's identity), the RA database is cut back to its recorded sizes before the file is
// entered again, and of the systems of 4 every one but the last
// recorded is done; the last is served again with its recorded TIC name. A system can so get
// one flow-file line twice, never none. One run at a time works on a node, so one record is
// enough: fendo.tos in the node directory. A system is recorded as a line "FOR <area tag>" and
// a line "TO <address> <TIC>", so that a tag may hold blanks; the "SEND <tag> <address> <TIC>"
// lines of earlier versions are still read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dosfs/dos_file.h"
#include "listing/ra_database.h"

constexpr const char* PROGRESS_FILE = "fendo.tos";

// One system that a file was (or was being) sent to.
struct ProgressSend {
    std::string area;     // the tag of the area it was sent for
    std::string address;  // the system, with domain
    std::string tic;      // its outgoing TIC, "" for a files-only system
};

// What the record says of the TIC in progress.
struct TossProgress {
    std::string tic_name;  // the TIC's name in the inbound directory
    std::string id;        // the toss's identity (new_toss_id); "" in an older record
    std::string dest;      // where its file is placed
    std::string entry;     // its line in the area's list, "" when it has none
    bool has_ra = false;   // the file goes into the RA database
    RaSizes ra;            // the database's sizes before it did
    std::vector<ProgressSend> sends;

    // Known only to the run that starts the toss, not recorded:
    DosPath target;  // `dest` as looked up when it was chosen
};

// Opens the record and reads what it holds. Returns 1, or 0 when it cannot be opened or read
// (shown and logged with the reason).
int progress_open();
// The toss the record describes, cut short in an earlier run; null when there is none.
const TossProgress* progress_pending();
// A new identity for a toss: different from those of every earlier toss on the node (the time
// in microseconds, the process and a count of this run), without blanks.
std::string new_toss_id();
// Writes the start of a toss (step 2). Returns 1, or 0 when the write failed (shown and
// logged; the record is then emptied again, so it never describes a toss that did not start).
int progress_start(const TossProgress& toss);
// Notes that the file goes to `address` of area `area` with the outgoing TIC `tic` (step 4);
// nothing to note while no toss is recorded. Returns 1, or 0 when the write failed (shown and
// logged).
int progress_send(const std::string& area, const std::string& address, const std::string& tic);
// Whether the file was sent to `address` for area `area` before the toss was cut short: not
// yet; done (a later system is recorded after it); or `again`, the last system recorded, which
// is served again with its recorded TIC (stored in `tic`). Of several lines of one system the
// last counts. Always not_yet without a pending toss.
enum class ProgressSent { not_yet, done, again };
ProgressSent progress_sent(const std::string& area, const std::string& address, std::string* tic);
// Empties the record once the TIC is gone or failed a check (step 5); also forgets
// progress_pending. Does nothing while no toss is recorded. Returns 1, or 0 when it failed
// (shown and logged).
int progress_clear();
// Parses the text of a record; null when it names no TIC.
std::unique_ptr<TossProgress> parse_progress(const std::string& text);
