// Names of outgoing TIC files: "TKmmsshh.TIC", one for each hundredth of a second of an hour.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "system/clock.h"

// Permission bits of the TIC files that Fendo writes or keeps: a TIC holds a password, so
// only its owner and group may read it, whatever the umask allows.
constexpr mode_t TIC_FILE_PERMS = 0640;

// Number of distinct names: 60 minutes x 60 seconds x 100 hundredths.
constexpr int TIC_NAME_SLOTS = 60 * 60 * 100;

// The slot of a clock reading, from its minute, second and hundredths.
int tic_name_slot(const DateTime& dt);
// Writes "TKmmsshh.TIC" of `slot` (0 to TIC_NAME_SLOTS - 1) into `name`.
void tic_slot_name(int slot, char (&name)[13]);
// The slot of a name "TKmmsshh.TIC" in any letter case, or -1 for any other name.
int tic_name_to_slot(const char* name);

// The names of one directory known to be taken. Finds the next free one in amortised
// constant time, so that many names handed out in one run cost no repeated stepping.
class TicNameSlots {
public:
    TicNameSlots();
    // Marks `slot` taken.
    void take(int slot);
    // The first slot not taken from `start` on, in clock order (hundredths, seconds, minutes,
    // wrapping from 59:59.99 to 00:00.00). Returns -1 when every slot is taken.
    int next_free(int start);

private:
    std::vector<int32_t> next_;  // the slot itself while free, else a later slot to look at
    int taken_ = 0;
};

// Told the full path of a name just before its file is created; false stops the search, and
// nothing is created.
using TicNameNote = std::function<bool(const char* path)>;

// Marks in `slots` every TKmmsshh.TIC file of `dir` (tmlFindFirst, any letter case).
void scan_tic_names(TicNameSlots* slots, const char* dir);
// Creates, from `start` on, the first name in `dir` that is free in `slots` and can be created
// exclusively, as an empty file. `slots` must hold the names of a scan (which covers every
// letter case); a name created since under exactly that name is marked taken and stepped over.
// Stores its full path in `path` (`size` bytes) and, when `stream` is given, leaves the file
// open there as a text stream for writing (else closes it). Each name tried is first told to
// `note`, when given. Returns 1; 0 when every name is taken or the directory cannot be
// written; -1 when `note` refused a name. The file gets TIC_FILE_PERMS, less the umask. The path
// on disk it was created under goes to `real`, when given.
int reserve_tic_name(TicNameSlots* slots, const char* dir, int start, char* path, std::size_t size,
                     FILE** stream = nullptr, const TicNameNote& note = nullptr,
                     std::string* real = nullptr);
// Stores in `path` (128 bytes) the full name of a new TK*.TIC file in cf.tic_out_dir, starting
// from the clock's minute, second and hundredths and stepping on past taken names (any letter
// case) without waiting. Creates the file empty, so that no other writer takes the name, and
// leaves it open in `stream` as a text stream for writing when `stream` is given. Each name
// tried is first told to `note`, when given. Returns 1; 0 when every name is taken or the
// directory cannot be written; -1 when `note` refused a name. The path on disk it was created
// under goes to `real`, when given.
int create_tic_name(char* path, FILE** stream = nullptr, const TicNameNote& note = nullptr,
                    std::string* real = nullptr);
// Stores in `path` (128 bytes) the full name of a TK*.TIC in cf.tic_out_dir that neither the
// scan of the directory (see create_tic_name) nor this run has seen taken, from the clock's
// slot on, and counts it taken from now on; creates nothing and makes no system call but the
// directory's first scan. Returns 1, or 0 when every name is taken.
int plan_tic_name(char* path);
// Counts the TK*.TIC name of `path` (a name in cf.tic_out_dir) taken from now on; any other
// name is left alone.
void tic_name_taken(const char* path);
