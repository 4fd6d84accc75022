// Hatching: a file of the local system put into a file area and sent, with a TIC of its own,
// to every system of the area's forwarding group. The file stays where it is.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "core/file_name_rule.h"

// The values of a hatch, in the buffers of the command line; the four of the form are asked
// for when empty.
struct HatchInputs {
    char (&area_name)[20];
    char (&file)[PATH_MAX];
    char (&desc)[256];
    char (&replaces)[FILE_NAME_MAX + 1];
    const char* desc_whole;  // the description as given when it is longer than `desc`, or null
    const std::vector<std::string>& long_desc;  // the lines of the long description, in order
};

// Runs the hatch in the open body window, the log open: asks for what is missing, builds the
// TIC and delivers the file to every system of the area that is not paused and that no
// earlier run of the same hatch served (see hatch_progress.h). Returns only when every system
// has the file, which is then recorded in the dupe file and announced; a system that cannot be
// served is reported and the others are served, then the run ends with code 1 naming it. Ends
// the process with code 1 on any other failure too (unknown area, no such file, a value with a
// control character, a file name that a TIC cannot carry, a dupe, Esc in a field, a value
// missing without a terminal, a failed write), after its message and log line.
void hatch(HatchInputs in);
