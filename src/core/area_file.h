// Reading and writing fendo.are, the file areas.
#pragma once

#include <string>

#include "core/area.h"

constexpr const char* AREA_FILE = "fendo.are";

// Reads fendo.are; returns the head of the sorted list, or null when missing or empty. Of two
// records with the same tag the first one stays; a record cut by the end of the file ends the
// list. Records that come in tag order are appended in constant time each.
AreaRecord* load_areas();
// load_areas with the file at `path`.
AreaRecord* load_areas_from(const std::string& path);
// Writes the list to fendo.are (through a temporary file renamed over it) and releases it with
// every connected list. Returns 1 on success; 0 when the file could not be written, which is
// reported on screen, and the old file stays as it was.
int save_areas(AreaRecord* head);
// save_areas with the file at `path`.
int save_areas_to(AreaRecord* head, const std::string& path);
