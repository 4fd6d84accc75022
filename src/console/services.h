// System services: environment, time slices, clock, case conversion and directory search.
#pragma once

#include <cstdint>
#include <memory>

// Environment detection (plain DOS on Linux).
extern uint16_t t_os_type;  // bit set: 1 DOS below 10, 2 OS/2 box, 4 DESQview, 8 Win std, 16 Win 386
extern uint16_t t_os;       // 0 DOS, 1 OS/2 DOS, 2 DESQview, 3 Windows Std, 4 Windows 386

// Runs get_os and starts the presenter of the screen array. Returns 1.
int libInit();
// Fills t_os_type and t_os; on Linux always plain DOS (t_os_type 1, t_os 0).
void get_os();
// Draws pending screen changes, then gives the processor away for about 10 ms.
void t_slice();
// Calls t_slice `count` times (so 100 is about one second).
void tmlSleep(uint16_t count);

#pragma pack(push, 1)
struct DateTime {
    uint8_t minute;
    uint8_t hour;
    uint8_t second;
    uint8_t hundredths;
    uint16_t year;
    uint8_t day;
    uint8_t month;
};
#pragma pack(pop)
static_assert(sizeof(DateTime) == 8);

// Fills `dt` with the local date and time (TZ honoured), hundredths from the real-time clock.
void getDateTime(DateTime* dt);

// ASCII case conversion: 'a'..'z' <-> 'A'..'Z'; every other value (bytes from 0x80 on,
// negative chars) is returned unchanged.
int charUp(int c);
int charLow(int c);

// Search attributes: ordinary files only, or directories as well.
constexpr uint16_t TML_FIND_FILES = 0;
constexpr uint16_t TML_FIND_DIRS = 0x10;

// Directory search record. The DOS layout is kept for the fields the system reads; the name
// carries the whole file name, even when it is longer than 8.3.
struct FindState;
struct FindRecord {
    uint8_t attrib = 0;        // 0x10 for a directory, else 0
    uint16_t wr_time = 0;      // DOS packed local time: hour << 11 | minute << 5 | second / 2
    uint16_t wr_date = 0;      // DOS packed local date: (year - 1980) << 9 | month << 5 | day
    uint32_t size = 0;         // file size in bytes (0xFFFFFFFF for 4 GiB and more)
    char name[256] = {};       // the real name on disk, without directory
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
