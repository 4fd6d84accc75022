// How long a TIC waits in the inbound for its file. Mailers receive the files of a call in any
// order and run their hooks when the call ends, so a TIC often comes one call before its file.
//
// A waiting TIC is logged by the run that first finds it waiting, and again once it is tossed
// or fails; the runs in between only count it. Which TICs were logged so is kept in a small
// record, fendo.wai in the node directory: one line "<modification time> <size> <name>" per
// TIC, appended once its log lines are written (so a kill can only make it logged again, never
// lose its lines), and cut back at the end of every toss to the TICs that still wait.
#pragma once

#include <string>
#include <string_view>

constexpr int DEFAULT_WAIT_HOURS = 48;
constexpr const char* WAITING_FILE = "fendo.wai";

// True when the TIC at `tic_path` (a DOS path) is younger than `wait_hours` hours by its
// modification time, so that it stays in the inbound for its file instead of failing. A TIC that
// cannot be looked at does not wait; with `wait_hours` 0 none does.
bool tic_may_wait(const char* tic_path, int wait_hours);

// Reads the record of the waiting TICs logged by earlier runs; one that cannot be read counts
// as empty (its TICs are logged again). No result.
void waiting_open();
// True when the record read holds a TIC of the name `name`, so that waiting_logged may find it;
// false tells at no cost that it will not.
bool waiting_logged_name(std::string_view name);
// True when the TIC `name` at `tic_path` is in the record: an earlier run logged it as
// waiting, and it has the same size and modification time still. For a TIC that still waits
// only: it then stays in the record.
bool waiting_logged(const std::string& name, const char* tic_path);
// Adds the TIC `name` at `tic_path`, whose waiting has just been logged, to the record in one
// write. A record that cannot be written is shown and logged (the TIC is logged again by the
// next run); no result.
void waiting_note(const std::string& name, const char* tic_path);
// At the end of a toss: rewrites the record to hold only the TICs that waiting_logged found
// or waiting_note added in this run (removed when none waits); nothing when it holds just
// those. A failure is shown and logged; no result.
void waiting_close();
