// Directory search in the DOS manner: name patterns matched without regard to case, entries
// sorted by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Search attributes: ordinary files only, or directories as well.
constexpr uint16_t TML_FIND_FILES = 0;
constexpr uint16_t TML_FIND_DIRS = 0x10;
// Added to either: only the names are wanted. Size and times are left 0, and an entry whose
// type the directory tells is taken without a stat.
constexpr uint16_t TML_FIND_NAMES = 0x100;

// Directory search record. The DOS layout is kept for the fields the system reads; the name
// carries the whole file name, even when it is longer than 8.3.
struct FindState;
struct FindRecord {
    uint8_t attrib = 0;    // 0x10 for a directory, else 0
    uint16_t wr_time = 0;  // DOS packed local time: hour << 11 | minute << 5 | second / 2
    uint16_t wr_date = 0;  // DOS packed local date: (year - 1980) << 9 | month << 5 | day
    uint32_t size = 0;     // file size in bytes (0xFFFFFFFF for 4 GiB and more)
    char name[256] = {};   // the real name on disk, without directory
    std::shared_ptr<FindState> state;  // the rest of the search (copies of a record share it)
};

// Starts a search for `pattern`: a directory part (any letter case, '\' or '/' separators)
// and a DOS name pattern (see dos_pattern.h) matched without regard to case. Entries come
// sorted by their real names in byte order; "." and ".." are left out unless named exactly.
// Attribute 0 finds ordinary files, 16 finds directories too. A pattern without '*' or '?'
// names one entry and finds at most one: the name as given, else the first in byte order that
// equals it without regard to case (no directory scan when it exists as given). Returns 0 and
// fills `rec` with the first entry, non-zero when nothing matches or the directory cannot be
// read.
int tmlFindFirst(const char* pattern, FindRecord* rec, uint16_t attrib);
// Next entry of the search held by `rec`: 0 when found and filled, non-zero at the end.
int tmlFindNext(FindRecord* rec);

// The names of the ordinary files (links followed) in the directory `dir` (any letter case, as
// configured) that match the DOS pattern `name_pattern`, sorted by name; none when the directory
// cannot be read.
std::vector<std::string> find_file_names(const std::string& dir, const char* name_pattern);
