// Run-mode state and hatch inputs, set by the command line.
#pragma once

extern int hatch_mode;   // HATCH switch or a hatch value switch (d, f, a, r)
extern int maint_mode;   // MAINT switch
extern int mgr_enabled;  // cleared by NOMGR
extern int no_crc;       // NOCRC switch
extern int no_dupe;      // NODUP switch
extern int wait_hours;   // WAIT switch: hours a TIC waits for its file (default 48)

extern char file[128];          // file to hatch (f)
extern char area_name[20];      // area to hatch into (a)
extern char desc[256];          // description of the hatched file (d)
extern const char* desc_whole;  // the whole d value when it is longer than `desc`, else null
extern char replaces[128];      // file the hatched file replaces (r)
