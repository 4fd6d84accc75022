// The progress record of the toss: what the next run needs to finish a TIC whose toss was cut
// short by a kill or a failed write.
//
// A TIC is tossed in an order that the next run can take up again at any point:
//   1. the checks, which change nothing (the dupe check only looks);
//   2. every system the file goes to is planned (the area and its chain of secondary areas, as
//      the forward walks them) and each outgoing TIC gets its name, from the names known taken
//      in the TIC directory, without creating it; the record gets, in one write, an entry that
//      holds the TIC's name and identity (size and CRC-32 of its bytes), an identity of this
//      toss, the file's destination, its list entry, the sizes of the RA database and every
//      planned system with its TIC name, closed by an END line;
//   3. the file is placed, listed (FILES.BBS, RA database), recorded in the dupe file, the
//      file it replaces is deleted and it is entered in the reports under the toss's identity;
//   4. each system in turn is served: its TIC is created exclusively under its planned name and
//      written, then the flow-file lines (or attaches) are added. Only when another program
//      took that name meanwhile is a new name chosen, and the record gets it in one more write
//      (a line of a system after the END line: the last one of a system counts);
//   5. the inbound TIC is deleted. Entries of finished TICs stay: the record is emptied once,
//      when the toss of the run ends (and at once after a TIC that failed once its entry was
//      written, or when a write of an entry failed).
// A run reads the LAST entry as the pending toss, and only when it is whole (a write cut short
// leaves no END line) and its TIC is still in the inbound with the same size and CRC of its
// bytes: a TIC of the same name that came later is never taken for it. That toss is finished
// first: a step of 3 is done again only when its result is missing (the file still in the
// inbound, the entry not in the list, the file not in the dupe file, a report whose text does
// not end with the toss's identity), the RA database is cut back to its recorded sizes before
// the file is entered again. Of the systems of 4, the disk says which were served, as they
// are served in order: the last system that shows a sign of its service (its flow file holds
// its file and TIC lines, or its planned TIC exists and is this toss's: empty, or naming this
// file and area) and every one before it were reached; those before it are done, it is done
// when its lines are in the flow file and else served again under its recorded TIC name
// (written over), and the ones after it are served as new. A system can so get one flow-file
// line twice, never none. With file-attach netmail no attach is looked for: the last system
// whose TIC exists is served again, files-only systems after it too.
// A system with a line after the END line (a new name noted as it was served) was reached too.
// The mailer may send and delete what a killed run handed it (a TIC and its flow-file lines)
// before the next run: the record does not say which systems were served, so such a system
// shows no sign and, unless a later system shows one, is served again under its recorded TIC
// name. It gets the file twice then (its dupe check drops the second), never not at all.
// One run at a time works on a node, so one record is enough: fendo.tos in the node directory.
// A system is recorded as a line "FOR <area tag>" and a line "TO <address> <TIC>", so that a
// tag may hold blanks. The list entry is a line "LIST <entry>", and each of its continuation
// lines a line "MORE <line>" after it. A record of earlier versions (a "TIC <name>" line first, no
// identity, the systems appended as they were served, also as "SEND <tag> <address> <TIC>" lines)
// is still resumed as those versions did: every system but the last recorded is done; the last is
// served again with its recorded TIC name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dosfs/dos_resolve.h"
#include "listing/ra_database.h"

constexpr const char* PROGRESS_FILE = "fendo.tos";

// Whether the file was sent to a system before the toss was cut short: not yet; done; or
// `again`, served again with its recorded TIC (written over).
enum class ProgressSent { not_yet, done, again };

// One system that a file was (or was being, or is to be) sent to.
struct ProgressSend {
    std::string area;     // the tag of the area it was sent for
    std::string address;  // the system, with domain
    std::string tic;      // its outgoing TIC, "" for a files-only system
    // Read from a record only:
    bool reached = false;  // a line of it follows the END line: the toss came to serve it
    ProgressSent sent = ProgressSent::not_yet;  // what is known of it (see progress_judge)
};

// What the record says of the TIC in progress.
struct TossProgress {
    std::string tic_name;  // the TIC's name in the inbound directory
    std::string id;        // the toss's identity (new_toss_id); "" in an older record
    std::string dest;      // where its file is placed
    std::string entry;     // its lines in the area's list ("\n" between), "" when it has none
    bool has_ra = false;   // the file goes into the RA database
    RaSizes ra;            // the database's sizes before it did
    // The entry planned every system (step 2) and holds the TIC's identity; false for a record
    // of an earlier version.
    bool planned = false;
    uint64_t tic_size = 0;            // the size of the TIC's bytes
    uint32_t tic_crc = 0;             // their CRC-32
    std::vector<ProgressSend> sends;  // in the order they are served

    // Known only to the run that starts the toss, not recorded:
    DosPath target;  // `dest` as looked up when it was chosen
};

// Opens the record and reads what it holds (changing nothing). Returns 1, or 0 when it cannot
// be opened or read (shown and logged with the reason).
int progress_open();
// The toss the record's last entry describes, cut short in an earlier run; null when there is
// none. Whether its TIC is still in the inbound is for the caller to see.
const TossProgress* progress_pending();
// Forgets the pending toss: its TIC is gone, or is another one now.
void progress_forget();
// A new identity for a toss: different from those of every earlier toss on the node (the time
// in microseconds, the process and a count of this run), without blanks.
std::string new_toss_id();
// Writes the entry of a toss (step 2), with every system of `toss.sends`. Returns 1, or 0 when
// the write failed (shown and logged; the record is then emptied, so that it never describes a
// toss that did not start).
int progress_start(const TossProgress& toss);
// Notes that the file goes to `address` of area `area` with the outgoing TIC `tic` (step 4: a
// new name, or a system the entry did not plan); nothing to note while no toss is recorded.
// Returns 1, or 0 when the write failed (shown and logged).
int progress_send(const std::string& area, const std::string& address, const std::string& tic);
// Whether the file was sent to `address` for area `area` before the toss was cut short (see
// ProgressSent); the TIC recorded for it goes to `tic` (of several lines of one system the
// last counts). A system the record does not hold, and every system without a pending toss,
// is not_yet. For a planned record, what progress_judge made of the disk.
ProgressSent progress_sent(const std::string& area, const std::string& address, std::string* tic);
// The record's system `address` of area `area` (its last line); null when it holds none, or
// without a pending toss.
const ProgressSend* progress_recorded(const std::string& area, const std::string& address);

// What the disk shows of a system's service: `begun`, its TIC exists and is this toss's;
// `attached`, its flow-file lines are there.
struct SendSigns {
    bool begun = false;
    bool attached = false;
};
// Decides for each system of a planned pending toss whether it was served, from `signs` of
// each (asked once per system, in order): see the head of this file. Does nothing for a record
// of an earlier version, or without a pending toss.
void progress_judge(const std::function<SendSigns(const ProgressSend&)>& signs);

// Ends the toss of one TIC (step 5): forgets progress_pending. When `failed` (a check failed,
// the TIC was renamed) after its entry was written, empties the record, so that a TIC that
// stays in the inbound under its name is not taken up again as begun. Returns 1, or 0 when that
// failed (shown and logged).
int progress_end_tic(bool failed);
// Empties the record once the toss of the run is done; also forgets progress_pending. Does
// nothing when the record was found empty and nothing was written to it since. Returns 1, or 0
// when it failed (shown and logged).
int progress_clear();
// Parses the text of a record: its last entry. Null when it names no TIC, or when the last
// entry is one of this version that is not whole.
std::unique_ptr<TossProgress> parse_progress(const std::string& text);
