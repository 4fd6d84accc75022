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
// TIC and delivers the file to the area's systems. Returns only when every system was served;
// ends the process with code 1 on any failure (unknown area, no such file, a dupe, Esc in a
// field, a value missing without a terminal, a failed write), after its message and log line.
void hatch(HatchInputs in);
