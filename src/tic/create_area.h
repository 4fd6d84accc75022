// Creating the area that a TIC names when the area list lacks it and its sender may create
// areas.
#pragma once

#include "core/area.h"
#include "core/node.h"
#include "core/tic_file.h"

// Creates the area `tic->area_tag`: its directory below new_area_dir (the tag cut to 8
// characters; an existing directory is used), the first group letters of `sender`, connected
// to `sender` and to every node whose autoadd_groups and groups hold its forward group. The
// area goes into `areas` and fendo.are is written at once, so that a run cut short later keeps
// it; then "AUTOCREATE" is logged and areas_changed set.
//
// Returns the area; null when the tag cannot be a directory name, the directory cannot be made
// (shown and logged) or memory ran out, or when fendo.are could not be written: the area is
// then taken out again, the failure reported as a write the toss needed, and `*write_failed`
// set. The area list is unchanged whenever the result is null.
AreaRecord* tic_create_new_area(const TicFile* tic, const NodeRecord* sender, bool* write_failed);
