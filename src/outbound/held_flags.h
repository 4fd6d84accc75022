// The busy flags this process holds. Each is created exclusively with our PID in it (as binkd
// writes its flags) and recorded; release_busy_flags deletes them, and so do an exit handler
// and a handler of SIGINT, SIGTERM and SIGHUP, so that no flag of ours outlives the process.
#pragma once

enum class FlagTake {
    taken,   // created and recorded: ours until release_busy_flags
    busy,    // a flag of that name exists already (in any letter case)
    failed,  // cannot be created or recorded; errno says why
};

// Creates the busy flag `path` if no file of that name exists, writes "<pid>\n" into it and
// records it. Returns taken, busy, or failed (errno set; nothing is left behind).
FlagTake take_busy_flag(const char* path);
// Deletes every recorded flag that still holds our PID (a flag another program put in its
// place is left alone) and forgets them all.
void release_busy_flags();
