// fendo's run lock, taken by a build so that no run of fendo reads or writes the databases
// while they are compared and replaced.
#pragma once

#include <string>

#include "dosfs/file_lock.h"

// Takes fendo's run lock, fendo.lck in `dir` ("" = the current directory), into `lock`, as a
// run of fendo does: the file is created when missing and the lock ends with the process. A
// descriptor of the lock file that the caller handed down, as `flock fendo.lck fendocfg build`
// does, counts as ours when its lock can be taken through it. While a run of fendo holds the
// lock, says once on standard output that it waits and tries again about once a second, for
// up to `limit_seconds`. Returns true with the lock held; false, reported on stderr, when the
// limit passed or the file could not be opened or locked.
bool take_run_lock(const std::string& dir, FileLock& lock, int limit_seconds);
