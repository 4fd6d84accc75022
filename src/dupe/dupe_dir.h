// Where the dupe files of the dupe directory are.
#pragma once

#include <string>

#include "dosfs/dos_resolve.h"
#include "dosfs/replacement_file.h"

// The dupe file `name` of the directory `dir`: its real path and whether it exists, in any
// letter case. The directory is read once per run (it belongs to Fendo, and no other program
// adds dupe files while Fendo runs), so the first check of each area needs no scan of its own.
DosPath locate_dupe_file(const std::string& dir, const std::string& name);
// Deletes what a run killed while it rewrote a dupe file of `dir` left: the temporary files
// "<name>.DUP.~XXXXXX" (any letter case) of a ReplacementFile. Returns how many went.
int clear_dupe_leftovers(const std::string& dir);
// Records that `file` (from locate_dupe_file) exists now, created by this run.
void note_dupe_file_created(const DosPath& file);
