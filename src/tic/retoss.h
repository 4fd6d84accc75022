// Tossing failed TICs again: after the sysop has mended the cause (an area added, a password
// set), each *.BAD TIC whose file is still in the inbound gets its TIC name back and the toss
// takes it as any other. A renamed TIC is just a TIC, so a run killed after the rename leaves
// it for the next toss; one that fails again is renamed .BAD again by the toss, once.
#pragma once

// Gives every *.BAD TIC of cf.inbound_dir whose file is in the inbound (a plain name of a
// regular file) its TIC name back: the name tic_fail took it from, its ".BAD" made ".TIC".
// Never replaces a file that has that name in any letter case. Each rename is shown and
// logged; a .BAD whose file is gone, or whose TIC name is taken, stays and is shown and logged
// too. A .BAD that cannot be read or renamed stays and is reported (exit code 4 recorded).
// Returns how many TICs were renamed.
int retoss_bad_tics();
