// Hatching: a file of the local system put into a file area and sent, with a TIC of its own,
// to every system of the area's forwarding group. The file stays where it is.
#pragma once

// The four values of a hatch, in the buffers of the command line; empty ones are asked for.
struct HatchInputs {
    char (&area_name)[20];
    char (&file)[128];
    char (&desc)[256];
    char (&replaces)[128];
    const char* desc_whole;  // the description as given when it is longer than `desc`, or null
};

// Runs the hatch in the open body window, the log open: asks for what is missing, builds the
// TIC and delivers the file to every system of the area that no earlier run of the same hatch
// served (see hatch_progress.h). Returns only when every system has the file, which is then
// recorded in the dupe file and announced; a system that cannot be served is reported and the
// others are served, then the run ends with code 1 naming it. Ends the process with code 1 on
// any other failure too (unknown area, no such file, a value with a control character, a file
// name with a blank, a dupe, Esc in a field, a value missing without a terminal, a failed
// write), after its message and log line.
void hatch(HatchInputs in);
