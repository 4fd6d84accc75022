// The record of a hatch in progress: the systems that have the file already, so that the same
// hatch run again after a system could not be served (or after a kill) serves only the others.
//
// A hatch goes in an order that the next run of the same hatch takes up again:
//   1. the checks, which change nothing; the dupe check is left out when the record holds this
//      hatch (a run that was cut after the dupe file got the file is then finished);
//   2. when the record holds another hatch, or none, it is emptied and gets this one: a new
//      identity, its area, the file's path, size and CRC, the description, the lines of the
//      long description and the replaced name, in one write;
//   3. each system is served: the record gets the name of its TIC before the TIC is written,
//      then come the TIC and the flow-file lines (or attaches), then the record gets the system;
//   4. once every system has the file, the dupe file gets it and the reports take it (with the
//      hatch's identity, so a report takes it once), then the record is emptied.
// A run cut while it served a system serves that system again, after deleting the TICs that it
// recorded for it (those that are still this hatch's): it can get the file twice, never not at
// all, and no TIC is left that no flow file names. A hatch of another file, area, description
// (or long description) or replaced name empties the record and starts afresh. One run at a time
// works on a node: fendo.hat in the node directory. Values are written with '%' and control
// characters as %XX, so each reads back exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr const char* HATCH_PROGRESS_FILE = "fendo.hat";

// What makes a hatch the same one.
struct HatchIdentity {
    std::string area;                    // the area's tag
    std::string file;                    // the file's path on disk
    int64_t size = 0;                    // its size
    uint32_t crc = 0;                    // its CRC-32
    std::string desc;                    // the description as given
    std::string replaces;                // the replaced name, "" for none
    std::vector<std::string> long_desc;  // the lines of the long description as given
    bool operator==(const HatchIdentity&) const = default;
};

// A TIC written for a system, noted before its file was created.
struct HatchTic {
    std::string address;
    std::string tic;  // its path
    bool operator==(const HatchTic&) const = default;
};

// What a record holds: the hatch, the TICs written for it and the systems served so far
// (addresses as the area lists them, with domain when they have one).
struct HatchRecord {
    HatchIdentity hatch;
    std::string id;  // the identity this hatch's report entries carry (new_toss_id)
    std::vector<HatchTic> tics;
    std::vector<std::string> served;
};

// Opens the record and reads it, for the hatch `hatch` of this run; changes nothing. Returns 1,
// or 0 when it cannot be opened or read (shown and logged).
int hatch_progress_open(const HatchIdentity& hatch);
// The record held this run's hatch when it was opened: an earlier run of it was cut short.
bool hatch_progress_resumed();
// An earlier run of this hatch served `address`.
bool hatch_progress_served(const std::string& address);
// Makes the record hold this run's hatch (step 2); nothing to do when it does already.
// Returns 1, or 0 when the write failed (shown and logged).
int hatch_progress_start();
// Notes the TIC `tic` of `address` before its file is created (step 3). Returns 1, or 0 when
// the write failed (shown and logged).
int hatch_progress_tic(const std::string& address, const std::string& tic);
// The TICs that an earlier run of this hatch noted for `address`, which it did not serve.
std::vector<std::string> hatch_progress_tics(const std::string& address);
// Notes that `address` is served (step 3). Returns 1, or 0 when the write failed (shown and
// logged).
int hatch_progress_note(const std::string& address);
// Empties the record (step 4). Returns 1, or 0 when it failed (shown and logged).
int hatch_progress_clear();
// The identity of this run's hatch, the same in every run of it until the record is emptied
// (step 2 makes it): a report that took the file in a cut run does not take it again.
const std::string& hatch_progress_id();

// The text of a record that holds `hatch` with the identity `id` and no system yet.
std::string hatch_record_head(const HatchIdentity& hatch, const std::string& id);
// The line that notes the TIC `tic` of `address`.
std::string hatch_record_tic(const std::string& address, const std::string& tic);
// The line that notes `address` served.
std::string hatch_record_served(const std::string& address);
// Parses the text of a record: only whole lines count. Null when it holds no whole hatch.
std::unique_ptr<HatchRecord> parse_hatch_record(const std::string& text);
