// Start-up of the console library.
#pragma once

// Starts the presenter of the screen array and has every time slice draw the pending screen
// first. Returns 1.
int libInit();
