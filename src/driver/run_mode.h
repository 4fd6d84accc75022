// Run-mode state and hatch inputs, set by the command line.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "core/file_name_rule.h"

extern int hatch_mode;   // HATCH switch or a hatch value switch (d, l, f, a, r)
extern int maint_mode;   // MAINT switch
extern int mgr_enabled;  // cleared by NOMGR
extern int no_crc;       // NOCRC switch
extern int no_dupe;      // NODUP switch
extern int retoss;       // RETOSS switch: the .BAD TICs are tossed again
extern int wait_hours;   // WAIT switch: hours a TIC waits for its file (default 48)

extern char file[PATH_MAX];                 // file to hatch (f)
extern char area_name[20];                  // area to hatch into (a)
extern char desc[256];                      // description of the hatched file (d)
extern const char* desc_whole;              // the whole d value when longer than `desc`, or null
extern std::vector<std::string> long_desc;  // the lines of its long description (l), in order
extern char replaces[FILE_NAME_MAX + 1];    // file the hatched file replaces (r)
