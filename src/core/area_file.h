// Reading and writing fendo.are, the file areas.
#pragma once

#include <string>

#include "core/area.h"
#include "core/database_load.h"

constexpr const char* AREA_FILE = "fendo.are";

// Reads fendo.are into `*head`: the sorted list, null when the file is missing or empty. Of two
// records with the same tag the first one stays. Records in any order load in n log n. The
// file is used whole or not at all: when it is not a regular file, cannot be read, ends inside
// a record or its connected list, or holds a list marker other than 0 or 1, `*head` is null.
// Returns what was found (see database_load.h).
DatabaseLoad load_areas(AreaRecord** head);
// load_areas with the file at `path`.
DatabaseLoad load_areas_from(const std::string& path, AreaRecord** head);
// Writes the list to fendo.are through a temporary file renamed over it, and keeps the list.
// Returns 1 on success; 0 when the file could not be written, which is reported on screen, and
// the old file stays as it was; errno then tells why.
int write_areas(const AreaRecord* head);
// write_areas with the file at `path`.
int write_areas_to(const AreaRecord* head, const std::string& path);
// Writes the list to fendo.are (through a temporary file renamed over it) and releases it with
// every connected list. Returns 1 on success; 0 when the file could not be written, which is
// reported on screen, and the old file stays as it was.
int save_areas(AreaRecord* head);
// save_areas with the file at `path`.
int save_areas_to(AreaRecord* head, const std::string& path);
