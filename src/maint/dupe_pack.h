// Packing the dupe files of the dupe directory by the limits of their areas.
#pragma once

// Packs every "*.DUP" file of cf.dupe_dir: a file that belongs to an area (see dupe_owner.h)
// loses the entries beyond the area's age and count limits and is written back (a new file
// renamed over it); a file that belongs to no area is deleted. Prints a line for each file, or
// "No dupe files to process". A dupe file that cannot be read, written or deleted is shown,
// left as it was, and makes the run end with EXIT_MAINT_KEPT.
void dupe_pack();
