// How far the times of a directory can be trusted to show that it changed.
#pragma once

#include <sys/stat.h>

#include <string>

// True when every change made to the directory `dir` on device `dev` after its status was
// taken will give it a modification and change time other than those of that status. Linux gives
// that from 6.13 on for ext4, XFS, Btrfs and tmpfs: once the times have been read, the next change
// gets a fine-grained time later than those. Elsewhere, changes within one clock tick can share a
// time. Tells once per file system, unless note_shared_time found otherwise.
bool times_show_later_changes(const std::string& dir, dev_t dev);

// Notes that a change of a directory on device `dev`, made after its times were read, left
// them as they were: the file system's times do not show every change after all.
void note_shared_time(dev_t dev);
