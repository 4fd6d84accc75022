// Start-up of the console library.
#pragma once

// Runs get_os, starts the presenter of the screen array and has every time slice draw the
// pending screen first. Returns 1.
int libInit();
