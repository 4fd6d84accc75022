// Deleting the pass-through files of the holding directory that nothing has still to send.
#pragma once

#include <string>

class PendingSends;

// Deletes `name` from cf.holding_dir unless `pending` still has to send it, printing
// "  \xFE Deleting file : <name>". A delete that fails is shown and makes the run end with
// EXIT_MAINT_KEPT. Returns true when the file was deleted.
bool check_if_sent(const std::string& name, const PendingSends& pending);

// Prints the heading line of the check, then calls check_if_sent for every ordinary file of
// cf.holding_dir whose extension is not ".TIC" (any letter case). Returns how many files it
// deleted.
int clean_holding_dir();
