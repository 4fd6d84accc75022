// Watches on directories that tell every change of their names, through one inotify descriptor
// of the process that is read without waiting.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// What one event of the watches tells.
enum class DirEventKind {
    came,      // a name came into the watched directory (created, made, linked or moved in)
    went,      // a name went away from it (deleted or moved out)
    lost,      // its names can no longer be followed: it was removed or moved, its file system
               // unmounted, its watch ended, or its names changed in a way no event tells
    all_lost,  // events were lost: no watch's names can be followed any longer
};

struct DirEvent {
    DirEventKind kind;
    int watch = -1;              // the watch it is of, but for all_lost
    std::string_view name = {};  // for came and went
};

// Adds a watch on the directory `dir` ("" is the current directory) of the device `dev`,
// following links. Returns
// the watch, which is the same for every path of one directory, or -1 with errno: ENOSPC when
// the system (or limit_dir_watches) allows no more watches, EREMOTE on a file system whose
// names can also change on other machines, where a watch would not see those changes.
int add_dir_watch(const std::string& dir, dev_t dev);

// Removes the watch `watch`, which nothing follows any longer.
void remove_dir_watch(int watch);

// Hands each event queued for the watches to `apply`, in the order of the changes, until none
// is left. Costs one read when none is queued, and nothing before the first watch.
void read_dir_events(const std::function<void(const DirEvent&)>& apply);

// Lets at most `most` watches be had at once, a further one failing with ENOSPC as when the
// system has none left: for tests (the default, SIZE_MAX, leaves the limit to the system).
void limit_dir_watches(std::size_t most);
