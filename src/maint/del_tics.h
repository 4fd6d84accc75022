// Deleting the outgoing TICs that no attach message of this program names any more.
#pragma once

// Collects the TIC names ("*.TIC", any letter case) of the attach messages (attach_scan.h),
// then deletes every "*.TIC" of cf.tic_out_dir that none of them names (any letter case),
// counting both on the screen. A message that cannot be read stops it before anything is
// deleted. A delete that fails is shown and makes the run end with EXIT_MAINT_KEPT. Returns how
// many TICs it deleted.
int del_tics();
