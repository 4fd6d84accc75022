// Forwarding a placed or hatched file: our Path and Seenby lines in its TIC, then a TIC of
// its own and the file for every connected system, handed to the mailer.
#pragma once

#include <ctime>
#include <string>

#include "core/address.h"
#include "core/area.h"
#include "core/node.h"
#include "core/tic_file.h"

// Copies our address number `aka_index` of cf.akas into `out`, or the main address (the first
// AKA) when there is no such AKA. Returns 1, or 0 when cf.akas is empty (`out` unchanged).
int area_aka(int aka_index, Address* out);

// The Path line for `aka` at `when`: "Path <aka without domain> <seconds> <UTC date> GMT", the
// date as "%a %b %d %H:%M:%S %Y" with English names. Never fails.
std::string path_line_text(const Address* aka, std::time_t when);

// The file that the toss hands on: its path, and whether that is the path on disk already
// (the real names, as dos_resolve gives them), which then reaches the mailer without a lookup.
struct HandedFile {
    HandedFile(const char* path, bool real = false) : path(path), real(real) {}
    const char* path;
    bool real;
};

// Adds the Path line of our address for `aka_index` (see area_aka) at the current time:
// after the last incoming Path line, else at the end of the TIC; last_path stays as it is.
// No result; adds nothing when cf.akas is empty.
void tic_add_path(TicFile* tic, int aka_index);

// Adds a "Seenby" line (a point Seenby line for a point) for every system connected to `area`
// except `sender` (null: none left out), in list order, after the last Seenby line (else at
// the end of the TIC); last_seenby then refers to the last line added. No result.
void tic_add_seen(TicFile* tic, const Address* sender, const AreaRecord* area);

// Notes the name `tic` of a new TIC for `address` (with domain) of area `area` before its file
// is created; returns 1 when it was noted, 0 when not (the TIC is then not written).
using TicNote = int (*)(const std::string& area, const std::string& address,
                        const std::string& tic);
// Makes send_tic note its new TICs with `note` for the rest of the run, instead of in the
// toss's progress record (progress_send).
void set_tic_note(TicNote note);

// Writes a TIC for `to` in cf.tic_out_dir and attaches `file_path` and that TIC (to be deleted
// after sending) with the flavour `flavour`, logging "Sending <file> to : <to>" at level 8.
// The new TIC's name is noted (see set_tic_note) before it is written; with
// `again`, the TIC is written under that name instead (a system served again after a toss
// was cut short). Paths reach the mailer as the operating system names them. Returns 1 when
// both are attached; 0 when the TIC could not be written or an attach failed (reported; a new
// TIC that was not attached is deleted). Ends the run with code 1 when no TIC file can be
// created.
int send_tic(TicFile* tic, const Address* to, char flavour, int keep_point_seenbys,
             HandedFile file_path, const char* again = nullptr);

// Delivers `file_path` to the system `node` at `address` (as the area lists it): the TIC gets
// the node's password (cut to the Pw field, noted in the log once per node and run), then a
// files-only node gets the file alone, any other one send_tic. A system that the toss's
// progress record shows served already is left out; the one it shows last is served again.
// Returns 1 when everything was attached, else 0 (reported where it failed).
int deliver_to_system(TicFile* tic, const NodeRecord* node, const Address* address,
                      HandedFile file_path);

// The node record of `address`, listed as connected to `area`, when that system is to get the
// area's files: null when it has no node record (warned about on screen, and in the log when
// `log_missing`) or when its forward_groups lack the area's forward_group (no message).
const NodeRecord* area_recipient(const AreaRecord* area, const Address* address, bool log_missing);

// The toss's forwarding to one area: every system connected to `area`, in list order, gets
// `file_path` by deliver_to_system, except `sender` (null: nobody left out) and systems whose
// forward_groups lack the area's forward_group; a listed system without a node record is
// warned about on screen and in the log and skipped. Returns 1, or 0 when a delivery failed
// (reported and recorded as the run's failure); the systems after it are not served.
int forward_to_area(TicFile* tic, const AreaRecord* area, const Address* sender,
                    HandedFile file_path);
