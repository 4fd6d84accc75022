// The command line: switches, hatch values and help screens.
#pragma once

// Calls libInit, then parses the arguments into the run-mode state. Ends the process with
// code 0 after a help screen (/?, -h or --help) or the banner line (--version), 2 for an
// unknown switch, a value switch without its value, a name too long for its buffer or a WAIT
// value that is not a number of hours, and 3 when HATCH is not the first argument. A description
// too long for its buffer is cut to it (see desc_whole).
void cmd_line(int argc, char** argv);
