// Loading fendo.are and fendo.nod at start-up: a damaged database stops the run untouched.
#pragma once

#include <string>

#include "core/database_load.h"

// What makes the database `name` unusable for what `load` found, as one line without line end
// ("fendo.are is damaged: ..."); "" when the database may be used.
std::string database_fault(const std::string& name, const DatabaseLoad& load);
// The screen line (without line end) that refuses the database `name` for what `load` found;
// "" when the database may be used.
std::string database_refusal(const std::string& name, const DatabaseLoad& load);
// Deletes the temporary files that a run killed while it saved fendo.are or rewrote a dupe
// file left (fendo.are.~XXXXXX, <dupe_dir>/<name>.DUP.~XXXXXX), then loads fendo.are into
// `areas` and fendo.nod into `nodes` (a missing file gives none). Ends the process with
// EXIT_BAD_DATABASE and the refusal on the screen when either cannot be used whole.
void load_databases();
