// Forwarding a placed or hatched file: our Path and Seenby lines in its TIC, then a TIC of
// its own and the file for every connected system, handed to the mailer.
#pragma once

#include <ctime>
#include <string>
#include <vector>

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

// The path as the mailer must find it: the real names on disk, '/' separators, absolute, so
// that it opens from the mailer's own working directory. Never fails.
std::string mailer_path(HandedFile path);

// Adds the Path line of our address for `aka_index` (see area_aka) at the current time:
// after the last incoming Path line, else at the end of the TIC; last_path stays as it is.
// No result; adds nothing when cf.akas is empty.
void tic_add_path(TicFile* tic, int aka_index);

// Adds a "Seenby" line (a point Seenby line for a point) for every system connected to `area`
// except `sender` (null: none left out) and paused systems (which do not get the file), in list
// order, after the last Seenby line (else at the end of the TIC); last_seenby then refers to
// the last line added. No result.
void tic_add_seen(TicFile* tic, const Address* sender, const AreaRecord* area);

// Notes the name `tic` of a new TIC for `address` (with domain) of area `area` before its file
// is created, or "" before a files-only system's file is attached; returns 1 when it was noted,
// 0 when not (the TIC is then not written, the file not attached).
using TicNote = int (*)(const std::string& area, const std::string& address,
                        const std::string& tic);
// Makes send_tic and deliver_to_system note their sends with `note` for the rest of the run,
// instead of in the toss's progress record (progress_send).
void set_tic_note(TicNote note);

// How a system's TIC is named: planned before the toss placed the file, or chosen as it is
// written.
struct SendPlan {
    // The entry of the toss's record names this system (see toss_progress.h). When false, a
    // new TIC's name (and a files-only system) is noted before it is created (see set_tic_note;
    // files-only systems by progress_send).
    bool planned = false;
    std::string tic;     // the TIC's path chosen before, "" for a name chosen when it is written
    bool again = false;  // that TIC may be there already from a toss cut short: written over
};

// Writes a TIC for `to` in cf.tic_out_dir and attaches `file_path` and that TIC (to be deleted
// after sending) with the flavour `flavour`, logging "Sending <file> to : <to>" at level 8.
// The TIC gets the name `plan.tic`: created exclusively, or written over with `plan.again`; a
// planned name that another file took meanwhile is given up for a new one, noted (see
// set_tic_note) before it is created, as is the new name of a plan without a TIC name.
// Paths reach the mailer as the operating system names them. Returns 1 when both are
// attached; 0 when the TIC could not be written or an attach failed (reported; a new TIC that
// was not attached is deleted). Ends the run with code 1 when no TIC file can be created.
int send_tic(TicFile* tic, const Address* to, char flavour, int keep_point_seenbys,
             HandedFile file_path, const SendPlan& plan = {});

// Delivers `file_path` to the system `node` at `address` (as the area lists it): the TIC gets
// the node's password (cut to the Pw field, noted in the log once per node and run), then a
// files-only node gets the file alone, any other one send_tic with `plan`. Returns 1 when
// everything was attached, else 0 (reported where it failed).
int deliver_to_system(TicFile* tic, const NodeRecord* node, const Address* address,
                      HandedFile file_path, const SendPlan& plan = {});

// The node record of `address`, listed as connected to `area`, when that system is to get the
// area's files: null when it has no node record (warned about on screen, and in the log when
// `log_missing`) or when its forward_groups lack the area's forward_group (no message).
const NodeRecord* area_recipient(const AreaRecord* area, const Address* address, bool log_missing);

// True when `node` is paused: then logs at level 8, beside the "Sending" lines, that `file` is
// not sent to `address` (with domain), and the caller leaves the system out.
bool paused_recipient(const NodeRecord* node, const Address* address, const std::string& file);

// One system that a tossed file goes to.
struct ForwardTarget {
    const NodeRecord* node;
    Address address;
    std::string address_text;  // with domain, as the toss's record names it
};

// One area of a tossed file's forward: the area or one of its chain of secondary areas.
struct ForwardArea {
    const AreaRecord* area;
    std::string tag;  // the tag its TICs carry (a secondary area's as the area before names it)
    std::vector<ForwardTarget> systems;
};

// The toss's forward of the file `file` of `area` (whose TICs carry `tag`): the area, then the
// chain of its secondary areas up to its end or to an area already in it; in each, every
// system connected, in list order, but `sender` (null: nobody left out), systems whose
// forward_groups lack the area's forward_group and paused systems (logged, see
// paused_recipient). A listed system without a node record is warned about on screen and in
// the log and left out. Changes nothing.
std::vector<ForwardArea> forward_walk(const AreaRecord* area, const char* tag,
                                      const Address* sender, const std::string& file);
