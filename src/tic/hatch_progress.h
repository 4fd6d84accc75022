// The record of a hatch in progress: the systems that have the file already, so that the same
// hatch run again after a system could not be served (or after a kill) serves only the others.
//
// A hatch goes in an order that the next run of the same hatch takes up again:
//   1. the checks, which change nothing; the dupe check is left out when the record holds this
//      hatch (a run that was cut after the dupe file got the file is then finished);
//   2. when the record holds another hatch, or none, it is emptied and gets this one: its area,
//      the file's path, size and CRC, the description and the replaced name, in one write;
//   3. each system is served (its TIC, flow-file lines or attaches), then the record gets it;
//   4. once every system has the file, the dupe file gets it, then the record is emptied.
// A run cut between the serving of a system and its line serves that system again: it can get
// the file twice, never not at all. A hatch of another file, area or description empties the
// record and starts afresh. One run at a time works on a node: fendo.hat in the node directory.
// Values are written with '%' and control characters as %XX, so each reads back exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr const char* HATCH_PROGRESS_FILE = "fendo.hat";

// What makes a hatch the same one.
struct HatchIdentity {
    std::string area;      // the area's tag
    std::string file;      // the file's path on disk
    int64_t size = 0;      // its size
    uint32_t crc = 0;      // its CRC-32
    std::string desc;      // the description as given
    std::string replaces;  // the replaced name, "" for none
    bool operator==(const HatchIdentity&) const = default;
};

// What a record holds: the hatch and the systems served so far (addresses as the area lists
// them, with domain when they have one).
struct HatchRecord {
    HatchIdentity hatch;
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
// Notes that `address` is served (step 3). Returns 1, or 0 when the write failed (shown and
// logged).
int hatch_progress_note(const std::string& address);
// Empties the record (step 4). Returns 1, or 0 when it failed (shown and logged).
int hatch_progress_clear();

// The text of a record that holds `hatch` and no system yet.
std::string hatch_record_head(const HatchIdentity& hatch);
// The line that notes `address` served.
std::string hatch_record_served(const std::string& address);
// Parses the text of a record: only whole lines count. Null when it holds no whole hatch.
std::unique_ptr<HatchRecord> parse_hatch_record(const std::string& text);
